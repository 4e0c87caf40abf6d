#include "platform/files/findfile.h"

#include "platform/files/directoryindex.h"
#include "platform/files/fd.h"
#include "platform/files/fileattributes.h"
#include "platform/files/pathname.h"
#include "platform/files/syscalls.h"
#include "platform/files/wildcard.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace platform {

namespace {

// A normalized path without a trailing separator, split into its folder and last name.
std::pair<QString, QString> splitLast(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return {slash == 0 ? QStringLiteral("/") : path.left(slash), path.mid(slash + 1)};
}

bool sameEntry(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

std::optional<QString> resolveFolder(DirectoryIndex &index, const QString &folder)
{
    struct stat st;
    if (sys::stat(nativePath(folder).constData(), &st) == 0)
        return S_ISDIR(st.st_mode) ? std::optional<QString>(folder) : std::nullopt;
    if (folder == u"/")
        return std::nullopt;
    const auto [parent, name] = splitLast(folder);
    const std::optional<QString> resolvedParent = resolveFolder(index, parent);
    if (!resolvedParent)
        return std::nullopt;
    const std::optional<QString> stored = index.find(*resolvedParent, name);
    if (!stored)
        return std::nullopt;
    QString resolved = joinPath(*resolvedParent, *stored);
    if (sys::stat(nativePath(resolved).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    return resolved;
}

bool sameFolder(const QString &a, const QString &b)
{
    DirectoryIndex &index = programIndex();
    const std::optional<QString> first = resolveFolder(index, a);
    const std::optional<QString> second = first ? resolveFolder(index, b) : std::nullopt;
    if (!second)
        return false;
    if (*first == *second)
        return true;
    struct stat one;
    struct stat two;
    return sys::stat(nativePath(*first).constData(), &one) == 0
        && sys::stat(nativePath(*second).constData(), &two) == 0 && sameEntry(one, two);
}

namespace {

// Where `path` leads, as FindFirstFileA finds it: the folder and the entry's stored name, which
// `reads` is given to check (it returns nullopt when the entry is gone after all), with whether
// the entry was just seen on disk.
template<typename Result, typename Read>
std::optional<Result> locate(const QString &path, Read reads)
{
    const std::optional<QString> full = GetFullPathNameA(path);
    if (!full || full->endsWith(u'/'))
        return std::nullopt;
    const auto [folder, name] = splitLast(*full);
    DirectoryIndex &index = programIndex();

    struct stat st;
    if (sys::lstat(nativePath(*full).constData(), &st) == 0) {
        // Every component is there as spelled. On a case-sensitive file system that is the
        // stored spelling; a case-insensitive one (FAT, SMB, casefolded ext4) also accepts other
        // spellings, and the folder's listing tells the stored one. The listing's answer counts
        // only when it is this very entry, so a stale index can never name another file.
        QString stored = name;
        const std::optional<QString> listed = index.find(folder, name);
        struct stat other;
        if (listed && *listed != name
            && sys::lstat(nativePath(joinPath(folder, *listed)).constData(), &other) == 0
            && sameEntry(st, other))
            stored = *listed;
        return reads(folder, stored, true);
    }

    const std::optional<QString> resolved = resolveFolder(index, folder);
    if (!resolved)
        return std::nullopt;
    // A hit of the index is checked on disk. One that is gone means the index missed a change:
    // the folder is read again, once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::optional<QString> stored = index.find(*resolved, name);
        if (!stored)
            return std::nullopt;
        if (std::optional<Result> found = reads(*resolved, *stored, false))
            return found;
        index.invalidate(*resolved);
    }
    return std::nullopt;
}

} // namespace

std::optional<FindData> FindFirstFileA(const QString &path)
{
    return locate<FindData>(path, [](const QString &folder, const QString &stored, bool) {
        return readFindData(joinPath(folder, stored), stored);
    });
}

std::optional<QString> storedName(const QString &path)
{
    return locate<QString>(
        path,
        [](const QString &folder, const QString &stored, bool seen) -> std::optional<QString> {
            struct stat st;
            if (!seen && sys::lstat(nativePath(joinPath(folder, stored)).constData(), &st) != 0)
                return std::nullopt;
            return stored;
        });
}

QStringList Dir(const QString &pathPattern, quint32 attributes)
{
    const std::optional<QString> full = GetFullPathNameA(pathPattern);
    if (!full || full->endsWith(u'/'))
        return {};
    const auto [folderText, pattern] = splitLast(*full);
    const std::optional<QString> folder = resolveFolder(programIndex(), folderText);
    if (!folder)
        return {};
    const DirStream dir(sys::opendir(nativePath(*folder).constData()));
    if (!dir)
        return {};

    constexpr quint32 hiddenOrSystem = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    const QByteArray prefix = nativePath(joinPath(*folder, {}));
    QStringList names;
    while (const dirent *entry = sys::readdir(dir.get())) {
        const char *raw = entry->d_name;
        if (raw[0] == '.' && (raw[1] == '\0' || (raw[1] == '.' && raw[2] == '\0')))
            continue;
        const QString name = fromNativePath(raw);
        if (!matchesPattern(name, pattern))
            continue;
        // A link counts as what it points to; one that leads nowhere is not listed. Nor is what
        // is neither a file nor a folder (a FIFO, a socket, a device node), nor a link to one:
        // such an entry holds no data of its own to rename, and reading it can block or never end.
        bool isDir = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            struct stat st;
            if (sys::fstatat(dirfd(dir.get()), raw, &st, 0) != 0)
                continue;
            if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode))
                continue;
            isDir = S_ISDIR(st.st_mode);
        } else if (!isDir && entry->d_type != DT_REG) {
            continue;
        }
        if (isDir && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
            continue;
        // An entry comes back only when each of its hidden and system bits was asked for.
        const quint32 unwanted = hiddenOrSystem & ~attributes;
        if (unwanted && (hiddenAndSystemBits(prefix + raw, name) & unwanted))
            continue;
        names << name;
    }
    return names;
}

std::optional<QString> GetShortPathNameA(const QString &path)
{
    if (!FindFirstFileA(path))
        return std::nullopt;
    return path;
}

} // namespace platform
