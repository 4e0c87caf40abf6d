#include "platform/files/pathname.h"

#include <QDir>
#include <QFile>
#include <QStringBuilder>

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace platform {

QString joinPath(QStringView folder, QStringView name)
{
    if (folder.endsWith(u'/'))
        return folder % name;
    return folder % u'/' % name;
}

std::optional<QString> GetFullPathNameA(const QString &path)
{
    // A NUL would cut the text short on its way to the kernel, so it could name another file.
    if (path.isEmpty() || path.contains(QChar(u'\0')))
        return std::nullopt;
    const QString absolute = path.startsWith(u'/') ? path : QDir::currentPath() + u'/' + path;

    // Only "." and ".." are special: a name that ends in periods or blanks is a name of its
    // own on Linux ("Photos." is not "Photos").
    const QStringList parts = absolute.split(u'/', Qt::SkipEmptyParts);
    const bool trailingSeparator = absolute.endsWith(u'/');
    QStringList kept;
    for (const QString &part : parts) {
        if (part == u".")
            continue;
        if (part == u"..") {
            if (!kept.isEmpty())
                kept.removeLast();
            continue;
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

QString homeFolder()
{
    QString home = qEnvironmentVariable("HOME");
    if (!home.isEmpty())
        return home;
    // The reentrant lookup: this may run on any thread.
    const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? size_t(suggested) : size_t(16384));
    struct passwd entry = {};
    struct passwd *found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return QFile::decodeName(found->pw_dir);
    return QString();
}

} // namespace platform
