#include "platform/files/casefold.h"

namespace platform {

QChar foldBeyondAscii(QChar c)
{
    const char16_t u = c.unicode();
    if (c.isSurrogate())
        return c;
    if (u == 0x03C2) // final sigma compares equal to sigma
        return QChar(char16_t(0x03A3));
    // Only a mapping that leads back keeps the comparison one-to-one: the Kelvin sign, long s,
    // micro sign, dotless i and the titlecase digraphs stay themselves.
    const QChar upper = c.toUpper();
    return upper.toLower() == c ? upper : c;
}

QString foldName(const QString &name)
{
    QString folded = name;
    for (QChar &c : folded)
        c = foldChar(c);
    return folded;
}

bool namesEqualFolded(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i] != b[i] && foldChar(a[i]) != foldChar(b[i]))
            return false;
    }
    return true;
}

} // namespace platform
