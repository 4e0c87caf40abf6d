#include "platform/pathname.h"

#include "platform/findfile.h"

#include <QDir>

namespace platform {

namespace {

bool isTrimmed(QChar c)
{
    return c == u'.' || c == u' ';
}

} // namespace

std::optional<QString> GetFullPathNameA(const QString &path)
{
    // A NUL would cut the text short on its way to the kernel, so it could name another file.
    if (path.isEmpty() || path.contains(QChar(u'\0')))
        return std::nullopt;
    const QString absolute = path.startsWith(u'/') ? path : QDir::currentPath() + u'/' + path;

    const QStringList parts = absolute.split(u'/', Qt::SkipEmptyParts);
    bool trailingSeparator = absolute.endsWith(u'/');
    QStringList kept;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        QString part = parts[i];
        const bool last = i == parts.size() - 1 && !trailingSeparator;
        if (part == u".")
            continue;
        if (part == u"..") {
            if (!kept.isEmpty())
                kept.removeLast();
            continue;
        }
        if (last) {
            // Every trailing period and blank goes; a name made only of them leaves its
            // separator behind.
            qsizetype end = part.size();
            while (end > 0 && isTrimmed(part[end - 1]))
                --end;
            part.truncate(end);
            if (part.isEmpty()) {
                trailingSeparator = true;
                continue;
            }
        } else if (part.endsWith(u'.') && !part.endsWith(u"..")) {
            part.chop(1); // an inner name loses one period, never two
        }
        kept << part;
    }

    QString result = u'/' + kept.join(u'/');
    if (trailingSeparator && !kept.isEmpty())
        result += u'/';

    // The kernel counts the terminating NUL in its path limit.
    if (nativePath(result).size() >= kMaxPathBytes)
        return std::nullopt;
    for (const QString &name : std::as_const(kept)) {
        if (nativePath(name).size() > kMaxNameBytes)
            return std::nullopt;
    }
    return result;
}

std::optional<QString> GetShortPathNameA(const QString &path)
{
    if (!FindFirstFileA(path))
        return std::nullopt;
    return path;
}

} // namespace platform
