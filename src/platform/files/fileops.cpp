#include "platform/files/fileops.h"

#include "platform/files/directoryindex.h"
#include "platform/files/fd.h"
#include "platform/files/pathname.h"

#include <QSet>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

bool fail(int error)
{
    SetLastError(error);
    return false;
}

bool succeed()
{
    SetLastError(0);
    return true;
}

bool lstatPath(const QString &path, struct stat *st)
{
    return ::lstat(nativePath(path).constData(), st) == 0;
}

bool sameInode(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// An absolute path split into its folder (without a trailing "/", or "/") and its last name.
// A path that ends in "/" names no entry, and "." and ".." name none of their own.
struct Split
{
    QString folder;
    QString name;
};

std::optional<Split> splitPath(const QString &path)
{
    if (!path.startsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('/')))
        return std::nullopt;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    Split split{path.left(slash), path.mid(slash + 1)};
    if (split.name == QLatin1String(".") || split.name == QLatin1String(".."))
        return std::nullopt;
    const QStringList parts = split.folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    split.folder = QLatin1Char('/') + parts.join(QLatin1Char('/'));
    return split;
}

// The stored spelling of a folder: every component is looked up case-insensitively when the
// exact spelling is not there, as the program's other lookups do.
std::optional<QString> resolveFolder(const QString &folder)
{
    struct stat st;
    if (::stat(nativePath(folder).constData(), &st) == 0)
        return S_ISDIR(st.st_mode) ? std::optional<QString>(folder) : std::nullopt;
    QString current = QStringLiteral("/");
    const QStringList parts = folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        QString next = joinPath(current, part);
        if (::lstat(nativePath(next).constData(), &st) != 0) {
            const std::optional<QString> stored = DirectoryIndex::instance().find(current, part);
            if (!stored)
                return std::nullopt;
            next = joinPath(current, *stored);
        }
        current = next;
    }
    if (::stat(nativePath(current).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    return current;
}

// The entry an existing path names, in its stored spelling, with its status (not followed).
struct Entry
{
    QString folder;
    QString name;
    QString path;
    struct stat st;
};

std::optional<Entry> resolveEntry(const QString &path)
{
    const std::optional<Split> split = splitPath(path);
    if (!split)
        return std::nullopt;
    const std::optional<QString> folder = resolveFolder(split->folder);
    if (!folder)
        return std::nullopt;
    Entry entry{*folder, split->name, joinPath(*folder, split->name), {}};
    if (lstatPath(entry.path, &entry.st))
        return entry;
    const std::optional<QString> stored = DirectoryIndex::instance().find(*folder, split->name);
    if (!stored)
        return std::nullopt;
    entry.name = *stored;
    entry.path = joinPath(*folder, *stored);
    // The index is only a guide: the entry must be there now.
    if (!lstatPath(entry.path, &entry.st))
        return std::nullopt;
    return entry;
}

bool isTransientCopyError(int error)
{
    return error == EXDEV || error == ENOSYS || error == EINVAL || error == EOPNOTSUPP
        || error == EBADF || error == EPERM;
}

bool copyData(int in, int out)
{
    // The kernel copies without a round trip through user space where it can; it refuses some
    // pairs of file systems, and from there on plain reads and writes carry on at the offsets
    // the descriptors have reached.
    bool kernelCopy = true;
    while (kernelCopy) {
        const ssize_t copied = ::copy_file_range(in, nullptr, out, nullptr, size_t(1) << 30, 0);
        if (copied == 0)
            return true;
        if (copied < 0) {
            if (errno == EINTR)
                continue;
            if (!isTransientCopyError(errno))
                return false;
            kernelCopy = false;
        }
    }
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got == 0)
            return true;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out, buffer + done, size_t(got - done));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            done += put;
        }
    }
}

// Copies the user.* extended attributes (hidden and system travel in one of them). A target
// file system without extended attributes keeps none; any other refusal fails the copy.
bool copyUserXattrs(int in, int out)
{
    const ssize_t length = ::flistxattr(in, nullptr, 0);
    if (length <= 0)
        return length == 0 || errno == ENOTSUP || errno == ENOSYS;
    QByteArray names(int(length), '\0');
    const ssize_t got = ::flistxattr(in, names.data(), size_t(names.size()));
    if (got < 0)
        return false;
    names.truncate(int(got));
    for (const QByteArray &name : names.split('\0')) {
        if (!name.startsWith("user."))
            continue;
        const ssize_t size = ::fgetxattr(in, name.constData(), nullptr, 0);
        if (size < 0)
            continue; // gone in the meantime
        QByteArray value(int(size), '\0');
        const ssize_t read = ::fgetxattr(in, name.constData(), value.data(), size_t(value.size()));
        if (read < 0)
            continue;
        if (::fsetxattr(out, name.constData(), value.constData(), size_t(read), 0) != 0) {
            if (errno == ENOTSUP || errno == ENOSYS)
                return true;
            return false;
        }
    }
    return true;
}

// A call about metadata that the file system does not offer (FAT through FUSE keeps no modes,
// owners or extended attributes; some mounts refuse times): the copy goes on without it.
bool isUnsupported(int error)
{
    return error == ENOSYS || error == EOPNOTSUPP || error == EPERM;
}

CrossMoveHook s_crossMoveHook = nullptr;

void crossMoveStage(CrossMoveStage stage, const QString &source)
{
    if (s_crossMoveHook)
        s_crossMoveHook(stage, source);
}

bool sameTime(const timespec &a, const timespec &b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Whether the entry at `path` is still the file `st` describes, unchanged since: another
// program saving over it replaces the inode or moves its times and size.
bool unchanged(const QByteArray &path, const struct stat &st)
{
    struct stat now;
    return ::lstat(path.constData(), &now) == 0 && sameInode(now, st) && now.st_size == st.st_size
        && sameTime(now.st_mtim, st.st_mtim) && sameTime(now.st_ctim, st.st_ctim);
}

bool isReadOnly(const struct stat &st)
{
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// A folder, or a link to one: a link counts as what it points to, so neither a deletion nor a
// replacing move takes a linked folder for a file.
bool isFolder(const QString &path, const struct stat &st)
{
    if (S_ISDIR(st.st_mode))
        return true;
    struct stat target;
    return S_ISLNK(st.st_mode) && ::stat(nativePath(path).constData(), &target) == 0
        && S_ISDIR(target.st_mode);
}

// The name is taken by an exclusive create (a folder by an empty folder) that the rename then
// replaces, for file systems with neither a no-replace rename nor hard links: the existence
// check and the claim are one call, and nothing but the placeholder is ever replaced. If the
// rename fails, the placeholder goes again.
int renameOntoPlaceholder(int fromDir, const char *from, int toDir, const char *to, bool folder)
{
    struct stat held;
    if (folder) {
        if (::mkdirat(toDir, to, 0700) != 0
            || ::fstatat(toDir, to, &held, AT_SYMLINK_NOFOLLOW) != 0)
            return errno;
    } else {
        Fd placeholder(::openat(toDir, to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (!placeholder.valid() || ::fstat(placeholder.get(), &held) != 0)
            return errno;
    }
    if (::renameat(fromDir, from, toDir, to) == 0)
        return 0;
    const int error = errno;
    struct stat now;
    if (::fstatat(toDir, to, &now, AT_SYMLINK_NOFOLLOW) == 0 && sameInode(now, held))
        ::unlinkat(toDir, to, folder ? AT_REMOVEDIR : 0);
    return error;
}

// The no-replace rename for a file system that takes no flags (renameat2 answered EINVAL): a
// hard link, which fails rather than replaces, and the removal of the old name; where there are
// no hard links either, the placeholder. 0 or the errno.
int renameWithoutFlags(int fromDir, const char *from, int toDir, const char *to, bool folder)
{
    if (!folder) {
        if (::linkat(fromDir, from, toDir, to, 0) == 0) {
            if (::unlinkat(fromDir, from, 0) == 0)
                return 0;
            const int error = errno;
            ::unlinkat(toDir, to, 0);
            return error;
        }
        if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS)
            return errno;
    }
    return renameOntoPlaceholder(fromDir, from, toDir, to, folder);
}

// A rename that never replaces, by the safest means the file system offers. 0 or the errno.
int renameNoReplace(int fromDir, const char *from, int toDir, const char *to, bool folder)
{
    if (::renameat2(fromDir, from, toDir, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL)
        return errno;
    return renameWithoutFlags(fromDir, from, toDir, to, folder);
}

// Temporary names: hidden, with the owner's process id, so that a later run can tell the
// leftovers of a process that has ended (see sweepLeftovers).
constexpr char kMovePrefix[] = ".varnoke-move-";
constexpr char kMoveSuffix[] = ".tmp";
constexpr char kRenamePrefix[] = ".varnoke-rename-";

QByteArray moveTempName(int attempt)
{
    return kMovePrefix + QByteArray::number(qint64(::getpid())) + '-' + QByteArray::number(attempt)
        + kMoveSuffix;
}

// A copy of a file on its way into a folder of another file system.
struct CrossCopy
{
    Fd dir; // the target folder
    Fd out; // the copy
    QByteArray tempName; // its temporary name in the folder; empty while it has no name
    struct stat source = {}; // the source as it was copied
};

// Removes what the copy left in its folder.
int discard(CrossCopy &copy, int error)
{
    copy.out.reset();
    if (!copy.tempName.isEmpty())
        ::unlinkat(copy.dir.get(), copy.tempName.constData(), 0);
    copy.tempName.clear();
    return error;
}

// Gives the copy a temporary name in its folder, where it has none yet.
int nameCopy(CrossCopy &copy)
{
    if (!copy.tempName.isEmpty())
        return 0;
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(copy.out.get());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = moveTempName(attempt);
        if (::linkat(AT_FDCWD, self.constData(), copy.dir.get(), name.constData(),
                     AT_SYMLINK_FOLLOW)
                == 0
            || (errno == ENOENT
                && ::linkat(copy.out.get(), "", copy.dir.get(), name.constData(), AT_EMPTY_PATH)
                    == 0)) {
            copy.tempName = name;
            return 0;
        }
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

// Copies a regular file into `dstFolder`: a complete, synced file with no name yet (or a
// hidden temporary one), with the source's mode, times and extended attributes where the file
// system takes them. 0 or the errno; on failure nothing is left in the folder.
int copyAcross(const Entry &source, const QString &dstFolder, CrossCopy &copy)
{
    if (!S_ISREG(source.st.st_mode))
        return EXDEV; // folders and special files stay on their file system

    Fd in(::open(nativePath(source.path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!in.valid())
        return errno;
    struct stat &st = copy.source;
    if (::fstat(in.get(), &st) != 0)
        return errno;
    if (!sameInode(st, source.st))
        return EAGAIN; // replaced since it was looked up

    copy.dir.reset(::open(nativePath(dstFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!copy.dir.valid())
        return errno;

    // An unnamed file in the target folder vanishes by itself if anything below fails or the
    // process dies; a hidden, unique name is the fallback where the file system has none.
    copy.out.reset(::openat(copy.dir.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    for (int attempt = 0; attempt < 100 && !copy.out.valid(); ++attempt) {
        copy.tempName = moveTempName(attempt);
        copy.out.reset(::openat(copy.dir.get(), copy.tempName.constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (!copy.out.valid()) {
            const int error = errno;
            copy.tempName.clear();
            if (error != EEXIST)
                return error;
        }
    }
    if (!copy.out.valid())
        return EEXIST;
    const int out = copy.out.get();

    if (!copyData(in.get(), out))
        return discard(copy, errno);
    // Attributes while the copy is still writable: user attributes need write permission on
    // the file, which a read-only mode would take away. Ownership before the mode, as changing
    // it may clear set-id bits; only a privileged process may give a file away, otherwise the
    // mover stays the owner. What the file system does not keep is left out.
    if (!copyUserXattrs(in.get(), out))
        return discard(copy, errno);
    [[maybe_unused]] const int owned = ::fchown(out, st.st_uid, st.st_gid);
    if (::fchmod(out, st.st_mode & 07777) != 0 && !isUnsupported(errno))
        return discard(copy, errno);
    const timespec times[2] = {st.st_atim, st.st_mtim};
    if (::futimens(out, times) != 0 && !isUnsupported(errno))
        return discard(copy, errno);
    if (::fsync(out) != 0 && errno != EINVAL && errno != ENOSYS)
        return discard(copy, errno);
    return 0;
}

// A file moved to another file system: a complete, synced copy appears under the new name in
// one step (or not at all), and only then does the source go, if it is still the file that was
// copied. With `replaced`, the entry at the new name is replaced by that step, when it is still
// that file. Until the copy is published the source and the replaced file are never touched;
// whatever fails after it takes the copy away again and leaves the source.
bool moveAcrossFileSystems(const Entry &source, const QString &dstFolder, const QString &dstName,
                           const struct stat *replaced = nullptr)
{
    CrossCopy copy;
    if (const int error = copyAcross(source, dstFolder, copy))
        return fail(error);
    crossMoveStage(CrossMoveStage::Copied, source.path);

    // Another program saving the source while it was copied: the copy holds the old content.
    const QByteArray sourcePath = nativePath(source.path);
    if (!unchanged(sourcePath, copy.source))
        return fail(discard(copy, EAGAIN));

    const int dir = copy.dir.get();
    const QByteArray target = nativePath(dstName);
    if (replaced) {
        // One rename onto the name, checked against the entry it replaces just before.
        if (const int error = nameCopy(copy))
            return fail(discard(copy, error));
        struct stat there;
        if (::fstatat(dir, target.constData(), &there, AT_SYMLINK_NOFOLLOW) != 0)
            return fail(discard(copy, errno));
        if (!sameInode(there, *replaced))
            return fail(discard(copy, EAGAIN));
        if (S_ISDIR(there.st_mode))
            return fail(discard(copy, EISDIR));
        if (isReadOnly(there))
            return fail(discard(copy, EACCES));
        if (::renameat(dir, copy.tempName.constData(), dir, target.constData()) != 0)
            return fail(discard(copy, errno));
    } else if (copy.tempName.isEmpty()) {
        // Publishing never replaces: a name taken in the meantime makes the move fail.
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(copy.out.get());
        if (::linkat(AT_FDCWD, self.constData(), dir, target.constData(), AT_SYMLINK_FOLLOW) != 0) {
            const int error = errno;
            // Without /proc the descriptor can still be linked by a privileged process.
            if (error != ENOENT
                || ::linkat(copy.out.get(), "", dir, target.constData(), AT_EMPTY_PATH) != 0)
                return fail(discard(copy, error == ENOENT ? errno : error));
        }
    } else if (const int error
               = renameNoReplace(dir, copy.tempName.constData(), dir, target.constData(), false)) {
        return fail(discard(copy, error));
    }
    copy.tempName.clear();
    struct stat published;
    const bool known = ::fstat(copy.out.get(), &published) == 0;
    copy.out.reset();
    ::fsync(dir); // some file systems refuse to sync a folder; the copy is already safe

    DirectoryIndex &index = DirectoryIndex::instance();
    if (replaced)
        index.noteRemoved(dstFolder, dstName);
    crossMoveStage(CrossMoveStage::Published, source.path);

    // The source goes only if it is still the file that was copied; when it changed, or cannot
    // be removed, the published copy goes again (never anything else at that name) and the
    // source stays the one file.
    int error = 0;
    if (!unchanged(sourcePath, copy.source))
        error = EAGAIN;
    else if (::unlink(sourcePath.constData()) != 0)
        error = errno;
    if (error) {
        struct stat there;
        if (known && ::fstatat(dir, target.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0
            && sameInode(there, published))
            ::unlinkat(dir, target.constData(), 0);
        return fail(error);
    }
    index.noteRemoved(source.folder, source.name);
    index.noteAdded(dstFolder, dstName);
    return succeed();
}

// Changes the letter case of a name on a file system that ignores case, in two no-replace
// steps through a hidden name; if the second step fails, the first is undone. The hidden name
// carries the old one where it fits, so that a run after a crash between the steps can give
// the file its name back.
bool respell(const Entry &source, const QString &newName)
{
    Fd dir(::open(nativePath(source.folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid())
        return fail(errno);
    const bool folder = S_ISDIR(source.st.st_mode);
    const QByteArray from = nativePath(source.name);
    const QByteArray to = nativePath(newName);
    QByteArray temp;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = kRenamePrefix + QByteArray::number(qint64(::getpid())) + '-'
            + QByteArray::number(attempt);
        if (temp.size() + 1 + from.size() <= kMaxNameBytes)
            temp += '-' + from;
        const int error
            = renameNoReplace(dir.get(), from.constData(), dir.get(), temp.constData(), folder);
        if (error == 0)
            break;
        temp.clear();
        if (error != EEXIST)
            return fail(error);
    }
    if (temp.isEmpty())
        return fail(EEXIST);
    if (const int error
        = renameNoReplace(dir.get(), temp.constData(), dir.get(), to.constData(), folder)) {
        renameNoReplace(dir.get(), temp.constData(), dir.get(), from.constData(), folder);
        return fail(error);
    }
    DirectoryIndex::instance().noteRemoved(source.folder, source.name);
    DirectoryIndex::instance().noteAdded(source.folder, newName);
    return succeed();
}

// Leftovers of a process that ended in the middle of a move: a temporary copy
// (".varnoke-move-<pid>-<n>.tmp") is removed; a file caught between the two steps of a change
// of letter case (".varnoke-rename-<pid>-<n>[-<old name>]") is the user's own and gets its old
// name back where the name says it and it is free, otherwise it stays. Only exact matches of
// these patterns count, only regular files (or, for a rename, anything) and only when no
// process of that id is alive; a process of this id that lives may still be at work.
void sweepLeftover(int dir, const char *name)
{
    const auto number = [](const char *&p) {
        const char *start = p;
        qint64 value = 0;
        while (*p >= '0' && *p <= '9' && p - start < 10)
            value = value * 10 + (*p++ - '0');
        return p == start || (*start == '0' && p - start > 1) ? qint64(-1) : value;
    };
    const auto ownerGone = [](qint64 pid) {
        return pid > 0 && pid != ::getpid() && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
    };
    const char *p = name;
    if (std::strncmp(p, kMovePrefix, sizeof kMovePrefix - 1) == 0) {
        p += sizeof kMovePrefix - 1;
        const qint64 pid = number(p);
        if (pid < 0 || *p++ != '-' || number(p) < 0 || std::strcmp(p, kMoveSuffix) != 0)
            return;
        struct stat st;
        if (ownerGone(pid) && ::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISREG(st.st_mode))
            ::unlinkat(dir, name, 0);
    } else if (std::strncmp(p, kRenamePrefix, sizeof kRenamePrefix - 1) == 0) {
        p += sizeof kRenamePrefix - 1;
        const qint64 pid = number(p);
        if (pid < 0 || *p++ != '-' || number(p) < 0 || (*p != '\0' && *p != '-'))
            return;
        if (*p == '\0' || p[1] == '\0' || !ownerGone(pid))
            return;
        const char *old = p + 1;
        if (std::strcmp(old, ".") == 0 || std::strcmp(old, "..") == 0)
            return;
        struct stat st;
        if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0)
            renameNoReplace(dir, name, dir, old, S_ISDIR(st.st_mode));
    }
}

// Reads the folder once for this process and clears the leftovers of ended processes in it
// (one reading of its names per folder, however many files a batch moves).
void sweepLeftovers(const QString &folder)
{
    static QSet<QString> swept;
    if (swept.contains(folder))
        return;
    swept.insert(folder);
    Fd dir(::open(nativePath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid())
        return;
    QList<QByteArray> found;
    alignas(8) static char records[1 << 16];
    for (;;) {
        const ssize_t got = ::getdents64(dir.get(), records, sizeof records);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        for (ssize_t at = 0; at < got;) {
            const auto *record = reinterpret_cast<const dirent64 *>(records + at);
            if (record->d_reclen == 0)
                break;
            at += record->d_reclen;
            if (std::strncmp(record->d_name, ".varnoke-", 9) == 0)
                found << QByteArray(record->d_name);
        }
    }
    bool changed = false;
    for (const QByteArray &name : std::as_const(found)) {
        struct stat before, after;
        const bool was = ::fstatat(dir.get(), name.constData(), &before, AT_SYMLINK_NOFOLLOW) == 0;
        sweepLeftover(dir.get(), name.constData());
        changed = changed
            || (was && ::fstatat(dir.get(), name.constData(), &after, AT_SYMLINK_NOFOLLOW) != 0);
    }
    if (changed)
        DirectoryIndex::instance().invalidate(folder);
}

// A path cut at its last separator, without copies, where there is nothing to normalize: the
// folder as written (the root "/" included) and the last name. nullopt otherwise.
struct PlainSplit
{
    QStringView folder;
    QStringView name;
};

bool isDotName(QStringView name)
{
    return (name.size() == 1 && name[0] == u'.')
        || (name.size() == 2 && name[0] == u'.' && name[1] == u'.');
}

std::optional<PlainSplit> splitPlain(const QString &path)
{
    const QChar *text = path.constData();
    const qsizetype size = path.size();
    if (size < 2 || text[0] != u'/' || text[size - 1] == u'/')
        return std::nullopt;
    qsizetype slash = size - 1;
    while (text[slash] != u'/')
        --slash;
    PlainSplit split{slash == 0 ? QStringView(u"/") : QStringView(text, slash),
                     QStringView(text + slash + 1, size - slash - 1)};
    if (isDotName(split.name))
        return std::nullopt;
    // The folder must hold no run of separators. A batch hands in the same folder for every
    // file, so the last one found clean is remembered.
    static QString clean;
    if (slash > 0 && clean != split.folder) {
        for (qsizetype i = 1; i <= slash; ++i) {
            if (text[i] == u'/' && text[i - 1] == u'/')
                return std::nullopt;
        }
        clean = split.folder.toString();
    }
    return split;
}

// The move as one no-replace rename, when the folders' indexes decide it alone: the
// destination's folder is there in this spelling and holds no spelling of the new name, and the
// source is listed under the name given (or its folder has no index). Where a folder is held,
// the rename goes through its descriptor, so it acts in the folder the index describes.
// Everything else, a failed rename included, is left to the full way: a refused rename leaves
// no trace, so it can be tried again there.
std::optional<bool> moveDirectly(const QString &existing, const QString &newName)
{
    const std::optional<PlainSplit> source = splitPlain(existing);
    const std::optional<PlainSplit> dst = splitPlain(newName);
    if (!source || !dst)
        return std::nullopt;
    DirectoryIndex &index = DirectoryIndex::instance();
    const DirectoryIndex::Probe to = index.probe(dst->folder, dst->name);
    if (!to.indexed || to.taken)
        return std::nullopt;
    const DirectoryIndex::Probe from = index.probe(source->folder, source->name, false);
    if (from.indexed && !from.exact)
        return std::nullopt;
    const QByteArray fromName
        = nativePath(from.descriptor >= 0 ? source->name : QStringView(existing));
    const QByteArray toName = nativePath(to.descriptor >= 0 ? dst->name : QStringView(newName));
    if (::renameat2(from.descriptor >= 0 ? from.descriptor : AT_FDCWD, fromName.constData(),
                    to.descriptor >= 0 ? to.descriptor : AT_FDCWD, toName.constData(),
                    RENAME_NOREPLACE)
        != 0)
        return std::nullopt;
    if (source->folder == dst->folder) {
        index.noteRenamed(dst->folder, source->name, dst->name);
    } else {
        index.noteRemoved(source->folder, source->name);
        index.noteAdded(dst->folder, dst->name);
    }
    return succeed();
}

// Whether two folder paths lead to one folder.
bool sameFolder(const QString &a, const QString &b)
{
    struct stat x, y;
    return a == b
        || (::stat(nativePath(a).constData(), &x) == 0 && ::stat(nativePath(b).constData(), &y) == 0
            && sameInode(x, y));
}

// The two ends of a move, resolved on disk: the source entry in its stored spelling, and the
// destination's folder in its stored spelling with the new name as given. nullopt, with the
// error set, when the source is missing, the new name names no entry, or its folder is missing
// (no folder is created for the destination).
struct Ends
{
    Entry source;
    QString folder;
    QString name;
    QString path; // folder and name joined
};

std::optional<Ends> resolveEnds(const QString &existing, const QString &newName)
{
    std::optional<Entry> source = resolveEntry(existing);
    if (!source) {
        fail(ENOENT);
        return std::nullopt;
    }
    std::optional<Split> destination = splitPath(newName);
    if (!destination) {
        fail(EINVAL);
        return std::nullopt;
    }
    std::optional<QString> folder = resolveFolder(destination->folder);
    if (!folder) {
        fail(ENOENT);
        return std::nullopt;
    }
    QString path = joinPath(*folder, destination->name);
    return Ends{std::move(*source), std::move(*folder), std::move(destination->name),
                std::move(path)};
}

// The move with every name resolved on disk: the folders and the source in any spelling, the
// case variants of the new name told apart from the source itself, and the fallbacks of file
// systems that take no flags or lie elsewhere.
bool moveResolving(const QString &existing, const QString &newName)
{
    const std::optional<Ends> ends = resolveEnds(existing, newName);
    if (!ends)
        return false;
    const Entry &source = ends->source;
    const QString &dstFolder = ends->folder;
    const QString &dstName = ends->name;
    const QString &dstPath = ends->path;
    const bool inPlace = sameFolder(source.folder, dstFolder);

    // Any spelling of the new name counts as taken, except the source's own entry, so that a
    // file can change the case of its own name. A file system that ignores case finds a listed
    // entry under a spelling no listing holds, and through FUSE may report another inode number
    // for it: such a spelling, where the source is the only one listed, is the source itself.
    const QStringList variants = DirectoryIndex::instance().variants(dstFolder, dstName);
    const auto isSource = [&](const QString &variant, const struct stat &st) {
        if (sameInode(st, source.st))
            return true;
        return inPlace && !variants.contains(variant) && variants.size() == 1
            && variants.first() == source.name && st.st_dev == source.st.st_dev
            && st.st_mode == source.st.st_mode && st.st_size == source.st.st_size
            && sameTime(st.st_mtim, source.st.st_mtim);
    };
    QStringList candidates = variants;
    if (!candidates.contains(dstName))
        candidates << dstName;
    for (const QString &variant : std::as_const(candidates)) {
        struct stat st;
        if (lstatPath(joinPath(dstFolder, variant), &st) && !isSource(variant, st))
            return fail(EEXIST);
    }

    const QByteArray from = nativePath(source.path);
    const QByteArray to = nativePath(dstPath);
    const bool folder = S_ISDIR(source.st.st_mode);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) != 0) {
        const int error = errno;
        struct stat dstSt;
        const bool dstTaken = ::lstat(to.constData(), &dstSt) == 0;
        if (dstTaken && inPlace && dstName == source.name && sameInode(dstSt, source.st))
            return succeed(); // the entry already has this name
        if ((error == EEXIST || error == EINVAL) && dstTaken) {
            // A case-insensitive file system finds the source under the new spelling, which
            // no listing holds. The kernel treats a rename onto the same file as done, and a
            // file system behind FUSE may take it for a rename onto another file, so the new
            // spelling is reached through a free name, never replacing anything.
            if (inPlace && !variants.contains(dstName) && isSource(dstName, dstSt))
                return respell(source, dstName);
            return fail(EEXIST);
        }
        if (error == EXDEV)
            return moveAcrossFileSystems(source, dstFolder, dstName);
        if (error != EINVAL)
            return fail(error);
        // The file system takes no flags (network mounts, FUSE).
        if (const int fallback
            = renameWithoutFlags(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), folder))
            return fail(fallback);
    }
    DirectoryIndex::instance().noteRemoved(source.folder, source.name);
    DirectoryIndex::instance().noteAdded(dstFolder, dstName);
    return succeed();
}

// The move onto the entry `replaced`, which is checked just before the one rename that replaces
// it; across file systems that rename publishes the complete copy.
bool moveReplacing(const QString &existing, const QString &newName, FileIdentity replaced)
{
    const std::optional<Ends> ends = resolveEnds(existing, newName);
    if (!ends)
        return false;
    const Entry &source = ends->source;
    const QString &dstFolder = ends->folder;
    const QString &dstName = ends->name;
    const QString &dstPath = ends->path;
    struct stat there;
    if (!lstatPath(dstPath, &there))
        return fail(errno);
    const auto isReplaced = [&](const struct stat &st) {
        return quint64(st.st_dev) == replaced.device && quint64(st.st_ino) == replaced.inode;
    };
    // Every other spelling of the name stays taken, as for any move.
    const QStringList variants = DirectoryIndex::instance().variants(dstFolder, dstName);
    for (const QString &variant : variants) {
        struct stat st;
        if (variant != dstName && lstatPath(joinPath(dstFolder, variant), &st)
            && !sameInode(st, source.st) && !isReplaced(st))
            return fail(EEXIST);
    }
    if (!isReplaced(there))
        return fail(EAGAIN); // not the file that was to be replaced
    if (sameInode(there, source.st))
        return fail(EEXIST); // a second name of the source: renaming onto it does nothing
    if (isFolder(dstPath, there))
        return fail(EISDIR);
    // rename looks only at the folder's permissions (and root at none): a read-only file is
    // refused here, as it is for a deletion.
    if (isReadOnly(there))
        return fail(EACCES);

    if (::rename(nativePath(source.path).constData(), nativePath(dstPath).constData()) != 0) {
        if (errno == EXDEV)
            return moveAcrossFileSystems(source, dstFolder, dstName, &there);
        return fail(errno);
    }
    DirectoryIndex &index = DirectoryIndex::instance();
    index.noteRemoved(source.folder, source.name);
    index.noteRemoved(dstFolder, dstName);
    index.noteAdded(dstFolder, dstName);
    return succeed();
}

// Clears the leftovers of ended processes (see sweepLeftovers) in the folders of a move's two
// paths, once per folder; a batch names the same folders at every file, so the last two are
// remembered and the usual call costs two comparisons.
void sweepFoldersOf(const QString &existing, const QString &newName)
{
    static QString recent[2];
    for (const QString *path : {&existing, &newName}) {
        const qsizetype slash = path->lastIndexOf(QLatin1Char('/'));
        if (slash < 0)
            continue;
        const QStringView folder = QStringView(*path).left(slash > 0 ? slash : 1);
        if (recent[0] == folder || recent[1] == folder)
            continue;
        recent[1] = std::exchange(recent[0], folder.toString());
        sweepLeftovers(recent[0]);
    }
}

} // namespace

bool MoveFileA(const QString &existing, const QString &newName)
{
    sweepFoldersOf(existing, newName);
    // One check of each folder serves the whole move.
    DirectoryIndex::Operation operation;
    if (const std::optional<bool> moved = moveDirectly(existing, newName))
        return *moved;
    return moveResolving(existing, newName);
}

bool MoveFileReplacing(const QString &existing, const QString &newName, FileIdentity replaced)
{
    sweepFoldersOf(existing, newName);
    DirectoryIndex::Operation operation;
    return moveReplacing(existing, newName, replaced);
}

void SetCrossMoveHook(CrossMoveHook hook)
{
    s_crossMoveHook = hook;
}

bool DeleteFileA(const QString &path)
{
    DirectoryIndex::Operation operation;
    const std::optional<Entry> entry = resolveEntry(path);
    if (!entry)
        return fail(ENOENT);
    if (isFolder(entry->path, entry->st))
        return fail(EISDIR);
    // unlink looks only at the folder's permissions (and root at none): a read-only file is
    // refused here, as the attribute promises.
    if (isReadOnly(entry->st))
        return fail(EACCES);
    if (::unlink(nativePath(entry->path).constData()) != 0)
        return fail(errno);
    DirectoryIndex::instance().noteRemoved(entry->folder, entry->name);
    return succeed();
}

} // namespace platform
