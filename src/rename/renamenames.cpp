#include "rename/renamenames.h"

#include "platform/runtime/conversions.h"
#include "platform/runtime/vberror.h"

#include <algorithm>
#include <limits>

using namespace platform;

namespace naming {

QString zeroPattern(int chkEnable, const QString &txtDigits)
{
    if (chkEnable == 0)
        return QStringLiteral("0");
    QString pattern;
    ErrorSkipper skip;
    skip([&] {
        const qint16 count = CInt(txtDigits);
        if (count < 0)
            raiseError(5); // no string of negative length
        pattern = QString(count, QLatin1Char('0'));
    });
    return pattern;
}

QString formatNumber(qint32 number, const QString &pattern)
{
    // Widened first: the magnitude of the lowest number does not fit in 32 bits.
    const qint64 value = number;
    QString digits = QString::number(value < 0 ? -value : value);
    if (digits.size() < pattern.size())
        digits.prepend(QString(pattern.size() - digits.size(), QLatin1Char('0')));
    if (value < 0)
        digits.prepend(QLatin1Char('-'));
    return digits;
}

QString seriesName(const QString &stub, qint32 number, const QString &pattern,
                   QStringView extension)
{
    // formatNumber's digits, written straight into the name: one allocation for a name that a
    // batch makes for every file.
    const qint64 value = number;
    quint64 magnitude = quint64(value < 0 ? -value : value);
    char16_t digits[20];
    qsizetype count = 0;
    do {
        digits[count++] = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    const qsizetype zeros = pattern.size() > count ? pattern.size() - count : 0;
    // No extension, no period: "Holiday001." would be a name of its own.
    const qsizetype tail = extension.isEmpty() ? 0 : 1 + extension.size();
    QString name(stub.size() + (value < 0 ? 1 : 0) + zeros + count + tail, Qt::Uninitialized);
    QChar *out = std::copy(stub.cbegin(), stub.cend(), name.begin());
    if (value < 0)
        *out++ = u'-';
    out = std::fill_n(out, zeros, QChar(u'0'));
    while (count > 0)
        *out++ = QChar(digits[--count]);
    if (tail > 0) {
        *out++ = u'.';
        std::copy(extension.cbegin(), extension.cend(), out);
    }
    return name;
}

std::optional<qint32> scannedNumber(const QString &fileName, qsizetype stubLength)
{
    std::optional<qint32> number;
    ErrorSkipper skip;
    skip([&] { number = CLng(Val(fileName.mid(stubLength))); });
    return number;
}

std::optional<qint32> increment(const QString &txtIncrement)
{
    std::optional<qint32> step;
    ErrorSkipper skip;
    skip([&] { step = CLng(txtIncrement); });
    return step;
}

std::optional<qint32> addLong(qint32 a, qint32 b)
{
    const qint64 sum = qint64(a) + qint64(b);
    if (sum < std::numeric_limits<qint32>::min() || sum > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(sum);
}

QString extensionOf(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : fileName.mid(dot + 1);
}

bool stubLeavesFolder(const QString &stub)
{
    return stub.contains(QLatin1Char('/')) || stub.contains(QChar(u'\0'));
}

} // namespace naming
