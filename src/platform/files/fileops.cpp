#include "platform/files/fileops.h"

#include "platform/files/directoryindex.h"
#include "platform/files/fd.h"
#include "platform/files/findfile.h"
#include "platform/files/pathname.h"
#include "platform/files/syscalls.h"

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

FileResult failure(int error)
{
    return FileResult::failure(error);
}

bool lstatPath(const QString &path, struct stat *st)
{
    return sys::lstat(nativePath(path).constData(), st) == 0;
}

bool sameInode(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool isDotName(QStringView name)
{
    return (name.size() == 1 && name[0] == u'.')
        || (name.size() == 2 && name[0] == u'.' && name[1] == u'.');
}

// Whether a folder path holds no run of separators and no trailing one ("/" is clean). A batch
// hands in the same folder for every file, so the last one found clean is remembered.
bool isCleanFolder(const QString &folder)
{
    static QString clean;
    if (folder.size() == clean.size() && folder == clean)
        return true;
    bool plain = folder.size() == 1 || !folder.endsWith(u'/');
    for (qsizetype i = 1; plain && i < folder.size(); ++i)
        plain = !(folder[i] == u'/' && folder[i - 1] == u'/');
    if (plain)
        clean = folder;
    return plain;
}

// The folder path made clean (see isCleanFolder).
QString cleanFolder(const QString &folder)
{
    if (isCleanFolder(folder))
        return folder;
    return QLatin1Char('/') + folder.split(u'/', Qt::SkipEmptyParts).join(u'/');
}

// Whether an end of a move names an entry: an absolute folder and one name.
bool isEntryName(const EntryName &end)
{
    return end.folder.startsWith(u'/') && !end.name.isEmpty() && !isDotName(end.name)
        && !end.name.contains(u'/');
}

// An end of a move as the caller named it, made clean; nullopt when it is no entry name.
std::optional<EntryName> checkedEnd(const EntryName &end)
{
    if (!isEntryName(end))
        return std::nullopt;
    return EntryName{cleanFolder(end.folder), end.name};
}

// A path cut at its last separator into a move's end. A path that ends in "/" names no entry,
// and "." and ".." name none of their own.
std::optional<EntryName> splitPath(const QString &path)
{
    if (!path.startsWith(u'/') || path.endsWith(u'/'))
        return std::nullopt;
    const qsizetype slash = path.lastIndexOf(u'/');
    return checkedEnd(
        EntryName{slash == 0 ? QStringLiteral("/") : path.left(slash), path.mid(slash + 1)});
}

// The entry an existing path names, in its stored spelling, with its status (not followed).
struct Entry
{
    QString folder;
    QString name;
    QString path;
    struct stat st;
};

std::optional<Entry> resolveEntry(DirectoryIndex &index, const EntryName &end)
{
    const std::optional<QString> folder = resolveFolder(index, end.folder);
    if (!folder)
        return std::nullopt;
    Entry entry{*folder, end.name, joinPath(*folder, end.name), {}};
    if (lstatPath(entry.path, &entry.st))
        return entry;
    const std::optional<QString> stored = index.find(*folder, end.name);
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
        const ssize_t copied = sys::copy_file_range(in, nullptr, out, nullptr, size_t(1) << 30, 0);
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
        const ssize_t got = sys::read(in, buffer, sizeof buffer);
        if (got == 0)
            return true;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (!writeAll(out, QByteArrayView(buffer, got)))
            return false;
    }
}

// Copies the user.* extended attributes (hidden and system travel in one of them). A target
// file system without extended attributes keeps none; any other refusal fails the copy.
bool copyUserXattrs(int in, int out)
{
    const ssize_t length = sys::flistxattr(in, nullptr, 0);
    if (length <= 0)
        return length == 0 || errno == ENOTSUP || errno == ENOSYS;
    QByteArray names(int(length), '\0');
    const ssize_t got = sys::flistxattr(in, names.data(), size_t(names.size()));
    if (got < 0)
        return false;
    names.truncate(int(got));
    for (const QByteArray &name : names.split('\0')) {
        if (!name.startsWith("user."))
            continue;
        const ssize_t size = sys::fgetxattr(in, name.constData(), nullptr, 0);
        if (size < 0)
            continue; // gone in the meantime
        QByteArray value(int(size), '\0');
        const ssize_t read
            = sys::fgetxattr(in, name.constData(), value.data(), size_t(value.size()));
        if (read < 0)
            continue;
        if (sys::fsetxattr(out, name.constData(), value.constData(), size_t(read), 0) != 0) {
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

void crossMoveStage(CrossMoveObserver *observer, CrossMoveStage stage, const QString &source)
{
    if (observer)
        observer->reached(stage, source);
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
    return sys::lstat(path.constData(), &now) == 0 && sameInode(now, st)
        && now.st_size == st.st_size && sameTime(now.st_mtim, st.st_mtim)
        && sameTime(now.st_ctim, st.st_ctim);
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
    return S_ISLNK(st.st_mode) && sys::stat(nativePath(path).constData(), &target) == 0
        && S_ISDIR(target.st_mode);
}

// The name is taken by an exclusive create (a folder by an empty folder) that the rename then
// replaces, for file systems with neither a no-replace rename nor hard links: the existence
// check and the claim are one call, and nothing but the placeholder is ever replaced. If the
// rename fails, the placeholder goes again.
//
// Some of those file systems never rename onto a name that is taken (FAT through fusefat 0.3,
// Debian 13): the rename onto the placeholder answers EEXIST. There the placeholder goes, and
// the plain rename onto the free name is itself the no-replace rename: a name taken in the
// meantime gets the same EEXIST, so nothing is replaced.
FileResult renameOntoPlaceholder(int fromDir, const char *from, int toDir, const char *to,
                                 bool folder)
{
    struct stat held;
    if (folder) {
        if (sys::mkdirat(toDir, to, 0700) != 0
            || sys::fstatat(toDir, to, &held, AT_SYMLINK_NOFOLLOW) != 0)
            return failure(errno);
    } else {
        Fd placeholder(sys::openat(toDir, to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (!placeholder.valid() || sys::fstat(placeholder.get(), &held) != 0)
            return failure(errno);
    }
    if (sys::renameat(fromDir, from, toDir, to) == 0)
        return {};
    const int error = errno;
    struct stat now;
    const bool removed = sys::fstatat(toDir, to, &now, AT_SYMLINK_NOFOLLOW) == 0
        && sameInode(now, held) && sys::unlinkat(toDir, to, folder ? AT_REMOVEDIR : 0) == 0;
    if (error == EEXIST && removed) {
        if (sys::renameat(fromDir, from, toDir, to) == 0)
            return {};
        return failure(errno);
    }
    return failure(error);
}

// The no-replace rename for a file system that takes no flags (renameat2 answered EINVAL): a
// hard link, which fails rather than replaces, and the removal of the old name; where there are
// no hard links either, the placeholder.
FileResult renameWithoutFlags(int fromDir, const char *from, int toDir, const char *to, bool folder,
                              RenameWay *way)
{
    if (!folder) {
        if (way)
            *way = RenameWay::Linked;
        if (sys::linkat(fromDir, from, toDir, to, 0) == 0) {
            if (sys::unlinkat(fromDir, from, 0) == 0)
                return {};
            const int error = errno;
            sys::unlinkat(toDir, to, 0);
            return failure(error);
        }
        if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS)
            return failure(errno);
    }
    if (way)
        *way = RenameWay::Placeholder;
    return renameOntoPlaceholder(fromDir, from, toDir, to, folder);
}

// Temporary names: hidden, with the owner's process id, so that a later run can tell the
// leftovers of a process that has ended (see sweepLeftovers).
constexpr char kMovePrefix[] = ".varnoke-move-";
constexpr char kMoveSuffix[] = ".tmp";
constexpr char kRenamePrefix[] = ".varnoke-rename-";

// A rename onto a taken name where the file system never renames onto one (it answers EEXIST,
// as FAT through fusefat 0.3 does): the entry there, still the one in `replaced`, first gets a
// hidden name in its folder, the source then takes the free name, and the hidden entry goes.
// Where the source cannot take the name, the entry gets its name back. The hidden name carries
// the old one where it fits, and a file left under it by a crash between the steps is never
// removed for its name (see sweepLeftover). True in `leftover` when the hidden entry is still
// there afterwards.
FileResult replaceInSteps(int fromDir, const char *from, int toDir, const QByteArray &to,
                          const struct stat &replaced, bool &leftover)
{
    leftover = false;
    QByteArray aside;
    for (int attempt = 0; attempt < 100 && aside.isEmpty(); ++attempt) {
        QByteArray name = kRenamePrefix + QByteArray::number(qint64(::getpid())) + '-'
            + QByteArray::number(attempt);
        if (name.size() + 1 + to.size() <= kMaxNameBytes)
            name += '-' + to;
        struct stat there;
        if (sys::fstatat(toDir, to.constData(), &there, AT_SYMLINK_NOFOLLOW) != 0)
            return failure(errno);
        if (!sameInode(there, replaced))
            return failure(EAGAIN);
        // The file system refuses to rename onto a taken name: this never replaces.
        if (sys::renameat(toDir, to.constData(), toDir, name.constData()) == 0)
            aside = name;
        else if (errno != EEXIST)
            return failure(errno);
    }
    if (aside.isEmpty())
        return failure(EEXIST);
    if (sys::renameat(fromDir, from, toDir, to.constData()) != 0) {
        const int error = errno;
        leftover = sys::renameat(toDir, aside.constData(), toDir, to.constData()) != 0;
        return failure(error);
    }
    leftover = sys::unlinkat(toDir, aside.constData(), S_ISDIR(replaced.st_mode) ? AT_REMOVEDIR : 0)
        != 0;
    return {};
}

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
FileResult discard(CrossCopy &copy, FileResult error)
{
    copy.out.reset();
    if (!copy.tempName.isEmpty())
        sys::unlinkat(copy.dir.get(), copy.tempName.constData(), 0);
    copy.tempName.clear();
    return error;
}

// Gives the copy a temporary name in its folder, where it has none yet.
FileResult nameCopy(CrossCopy &copy)
{
    if (!copy.tempName.isEmpty())
        return {};
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(copy.out.get());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = moveTempName(attempt);
        if (sys::linkat(AT_FDCWD, self.constData(), copy.dir.get(), name.constData(),
                        AT_SYMLINK_FOLLOW)
                == 0
            || (errno == ENOENT
                && sys::linkat(copy.out.get(), "", copy.dir.get(), name.constData(), AT_EMPTY_PATH)
                    == 0)) {
            copy.tempName = name;
            return {};
        }
        if (errno != EEXIST)
            return failure(errno);
    }
    return failure(EEXIST);
}

// Copies a regular file into `dstFolder`: a complete, synced file with no name yet (or a
// hidden temporary one), with the source's mode, times and extended attributes where the file
// system takes them. On failure nothing is left in the folder.
FileResult copyAcross(const Entry &source, const QString &dstFolder, CrossCopy &copy)
{
    if (!S_ISREG(source.st.st_mode))
        return failure(EXDEV); // folders and special files stay on their file system

    Fd in(sys::open(nativePath(source.path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!in.valid())
        return failure(errno);
    struct stat &st = copy.source;
    if (sys::fstat(in.get(), &st) != 0)
        return failure(errno);
    if (!sameInode(st, source.st))
        return failure(EAGAIN); // replaced since it was looked up

    copy.dir.reset(
        sys::open(nativePath(dstFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!copy.dir.valid())
        return failure(errno);

    // An unnamed file in the target folder vanishes by itself if anything below fails or the
    // process dies; a hidden, unique name is the fallback where the file system has none.
    copy.out.reset(sys::openat(copy.dir.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    for (int attempt = 0; attempt < 100 && !copy.out.valid(); ++attempt) {
        copy.tempName = moveTempName(attempt);
        copy.out.reset(sys::openat(copy.dir.get(), copy.tempName.constData(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (!copy.out.valid()) {
            const int error = errno;
            copy.tempName.clear();
            if (error != EEXIST)
                return failure(error);
        }
    }
    if (!copy.out.valid())
        return failure(EEXIST);
    const int out = copy.out.get();

    if (!copyData(in.get(), out))
        return discard(copy, failure(errno));
    // Attributes while the copy is still writable: user attributes need write permission on
    // the file, which a read-only mode would take away. Ownership before the mode, as changing
    // it may clear set-id bits; only a privileged process may give a file away, otherwise the
    // mover stays the owner. What the file system does not keep is left out.
    if (!copyUserXattrs(in.get(), out))
        return discard(copy, failure(errno));
    [[maybe_unused]] const int owned = sys::fchown(out, st.st_uid, st.st_gid);
    if (sys::fchmod(out, st.st_mode & 07777) != 0 && !isUnsupported(errno))
        return discard(copy, failure(errno));
    const timespec times[2] = {st.st_atim, st.st_mtim};
    if (sys::futimens(out, times) != 0 && !isUnsupported(errno))
        return discard(copy, failure(errno));
    if (sys::fsync(out) != 0 && errno != EINVAL && errno != ENOSYS)
        return discard(copy, failure(errno));
    return {};
}

// Notes a move in the index in the order the folders saw its steps: a rename takes the old name
// away and then gives the new one; a hard link gives the new name first; a placeholder is made
// under the new name and then replaced.
void noteMove(DirectoryIndex &index, const QString &fromFolder, const QString &fromName,
              const QString &toFolder, const QString &toName, RenameWay way)
{
    if (way == RenameWay::Renamed) {
        if (fromFolder == toFolder) {
            index.noteRenamed(toFolder, fromName, toName);
        } else {
            index.noteRemoved(fromFolder, fromName);
            index.noteAdded(toFolder, toName);
        }
        return;
    }
    index.noteAdded(toFolder, toName);
    index.noteRemoved(fromFolder, fromName);
    if (way == RenameWay::Placeholder)
        index.noteReplaced(toFolder, toName);
}

// Removes the hidden second name of a replaced file (see moveAcrossFileSystems).
void dropAside(DirectoryIndex &index, const QString &folder, int dir, const QByteArray &aside)
{
    if (!aside.isEmpty() && sys::unlinkat(dir, aside.constData(), 0) == 0)
        index.noteRemoved(folder, fromNativePath(aside));
}

// A file moved to another file system: a complete, synced copy appears under the new name in
// one step (or not at all), and only then does the source go, if it is still the file that was
// copied. With `replaced`, the entry at the new name is replaced by that step, when it is still
// that file. Until the copy is published the source and the replaced file are never touched;
// whatever fails after it takes the copy away again (the replaced file getting its name back)
// and leaves the source.
FileResult moveAcrossFileSystems(DirectoryIndex &index, const Entry &source,
                                 const QString &dstFolder, const QString &dstName,
                                 const struct stat *replaced, CrossMoveObserver *observer)
{
    CrossCopy copy;
    if (const FileResult copied = copyAcross(source, dstFolder, copy); !copied)
        return copied;
    crossMoveStage(observer, CrossMoveStage::Copied, source.path);

    // Another program saving the source while it was copied: the copy holds the old content.
    const QByteArray sourcePath = nativePath(source.path);
    if (!unchanged(sourcePath, copy.source))
        return discard(copy, failure(EAGAIN));

    const int dir = copy.dir.get();
    const QByteArray target = nativePath(dstName);
    RenameWay way = RenameWay::Renamed;
    QByteArray aside; // a second name of the replaced file, until the source is gone
    if (replaced) {
        // One rename onto the name, checked against the entry it replaces just before.
        if (const FileResult named = nameCopy(copy); !named)
            return discard(copy, named);
        struct stat there;
        if (sys::fstatat(dir, target.constData(), &there, AT_SYMLINK_NOFOLLOW) != 0)
            return discard(copy, failure(errno));
        if (!sameInode(there, *replaced))
            return discard(copy, failure(EAGAIN));
        if (S_ISDIR(there.st_mode))
            return discard(copy, failure(EISDIR));
        if (isReadOnly(there))
            return discard(copy, failure(EACCES));
        // Once the copy has the name, the removal of the source is still to come, and it can
        // fail: the replaced file keeps a hidden second name until then, so that it can have
        // its name back rather than be lost with nothing in its place. Where the file system
        // has no hard links, it goes at the rename.
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray name = moveTempName(attempt);
            if (sys::linkat(dir, target.constData(), dir, name.constData(), 0) == 0) {
                aside = name;
                index.noteAdded(dstFolder, fromNativePath(aside));
                break;
            }
            if (errno != EEXIST)
                break;
        }
        if (sys::renameat(dir, copy.tempName.constData(), dir, target.constData()) != 0) {
            int error = errno;
            if (error == EEXIST && aside.isEmpty()) {
                bool leftover = false;
                const FileResult published
                    = replaceInSteps(dir, copy.tempName.constData(), dir, target, there, leftover);
                if (leftover)
                    index.invalidate(dstFolder);
                error = published ? 0 : published.code();
            }
            if (error != 0) {
                dropAside(index, dstFolder, dir, aside);
                return discard(copy, failure(error));
            }
        }
    } else if (copy.tempName.isEmpty()) {
        // Publishing never replaces: a name taken in the meantime makes the move fail.
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(copy.out.get());
        if (sys::linkat(AT_FDCWD, self.constData(), dir, target.constData(), AT_SYMLINK_FOLLOW)
            != 0) {
            const int error = errno;
            // Without /proc the descriptor can still be linked by a privileged process.
            if (error != ENOENT
                || sys::linkat(copy.out.get(), "", dir, target.constData(), AT_EMPTY_PATH) != 0)
                return discard(copy, failure(error == ENOENT ? errno : error));
        }
    } else if (const FileResult published = renameWithoutReplacing(
                   dir, copy.tempName.constData(), dir, target.constData(), false, &way);
               !published) {
        return discard(copy, published);
    }
    // The folder saw the temporary name come and go, then the new name.
    if (copy.tempName.isEmpty()) {
        index.noteAdded(dstFolder, dstName);
    } else {
        const QString temporary = fromNativePath(copy.tempName);
        index.noteAdded(dstFolder, temporary);
        if (replaced) {
            index.noteRemoved(dstFolder, temporary);
            index.noteReplaced(dstFolder, dstName);
        } else {
            noteMove(index, dstFolder, temporary, dstFolder, dstName, way);
        }
    }
    copy.tempName.clear();
    struct stat published;
    const bool known = sys::fstat(copy.out.get(), &published) == 0;
    copy.out.reset();
    sys::fsync(dir); // some file systems refuse to sync a folder; the copy is already safe

    crossMoveStage(observer, CrossMoveStage::Published, source.path);

    // The source goes only if it is still the file that was copied; when it changed, or cannot
    // be removed, the published copy goes again (never anything else at that name) and the
    // source stays the one file.
    int error = 0;
    if (!unchanged(sourcePath, copy.source))
        error = EAGAIN;
    else if (sys::unlink(sourcePath.constData()) != 0)
        error = errno;
    if (error) {
        struct stat there;
        if (known && sys::fstatat(dir, target.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0
            && sameInode(there, published)) {
            // The replaced file takes its name back from the copy; without its second name the
            // copy just goes.
            if (!aside.isEmpty()
                && sys::renameat(dir, aside.constData(), dir, target.constData()) == 0) {
                index.noteRemoved(dstFolder, fromNativePath(aside));
                index.noteReplaced(dstFolder, dstName);
            } else if (aside.isEmpty()) {
                sys::unlinkat(dir, target.constData(), 0);
            }
        }
        return failure(error);
    }
    index.noteRemoved(source.folder, source.name);
    // A second name that cannot be removed is a leftover, cleared by a later run.
    dropAside(index, dstFolder, dir, aside);
    return {};
}

// Changes the letter case of a name on a file system that ignores case, in two no-replace
// steps through a hidden name; if the second step fails, the first is undone. The hidden name
// carries the old one where it fits, so that a file left under it by a crash between the steps
// still shows what it was; the undo of its batch gives it its name back.
FileResult respell(DirectoryIndex &index, const Entry &source, const QString &newName)
{
    Fd dir(sys::open(nativePath(source.folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid())
        return failure(errno);
    const bool folder = S_ISDIR(source.st.st_mode);
    const QByteArray from = nativePath(source.name);
    const QByteArray to = nativePath(newName);
    QByteArray temp;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = kRenamePrefix + QByteArray::number(qint64(::getpid())) + '-'
            + QByteArray::number(attempt);
        if (temp.size() + 1 + from.size() <= kMaxNameBytes)
            temp += '-' + from;
        const FileResult hidden = renameWithoutReplacing(dir.get(), from.constData(), dir.get(),
                                                         temp.constData(), folder);
        if (hidden)
            break;
        temp.clear();
        if (hidden.code() != EEXIST)
            return hidden;
    }
    if (temp.isEmpty())
        return failure(EEXIST);
    if (const FileResult renamed
        = renameWithoutReplacing(dir.get(), temp.constData(), dir.get(), to.constData(), folder);
        !renamed) {
        renameWithoutReplacing(dir.get(), temp.constData(), dir.get(), from.constData(), folder);
        return renamed;
    }
    const QString hidden = fromNativePath(temp);
    index.noteRenamed(source.folder, source.name, hidden);
    index.noteRenamed(source.folder, hidden, newName);
    return {};
}

// Leftovers of a process that ended in the middle of a move: a temporary copy
// (".varnoke-move-<pid>-<n>.tmp") of this user's, a regular file, is removed when no process of
// that id is alive (a process of this id that lives may still be at work). A file caught between
// the two steps of a change of letter case (".varnoke-rename-<pid>-<n>[-<old name>]") is left
// alone: its name is no proof of what it is, and the undo of the batch that left it puts it back
// by its identity.
void sweepLeftover(int dir, const char *name)
{
    const auto number = [](const char *&p) {
        const char *start = p;
        qint64 value = 0;
        while (*p >= '0' && *p <= '9' && p - start < 10)
            value = value * 10 + (*p++ - '0');
        return p == start || (*start == '0' && p - start > 1) ? qint64(-1) : value;
    };
    const char *p = name;
    if (std::strncmp(p, kMovePrefix, sizeof kMovePrefix - 1) != 0)
        return;
    p += sizeof kMovePrefix - 1;
    const qint64 pid = number(p);
    if (pid < 0 || *p != '-')
        return;
    ++p;
    if (number(p) < 0 || std::strcmp(p, kMoveSuffix) != 0)
        return;
    struct stat st;
    if (pid != ::getpid() && processGone(pid)
        && sys::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)
        && st.st_uid == ::geteuid())
        sys::unlinkat(dir, name, 0);
}

// Reads the folder once for this process and clears the leftovers of ended processes in it
// (one reading of its names per folder, however many files a batch moves).
void sweepLeftovers(DirectoryIndex &index, const QString &folder)
{
    static QSet<QString> swept;
    if (swept.contains(folder))
        return;
    swept.insert(folder);
    // The names come from the folder's index, which the move reads anyway: a reading of its own
    // cost a second pass over a new folder (about 40 ms at 100,000 files on tmpfs).
    const QStringList found = index.namesBeginningWith(folder, u".varnoke-move-");
    if (found.isEmpty())
        return;
    Fd dir(sys::open(nativePath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid())
        return;
    bool changed = false;
    for (const QString &text : found) {
        const QByteArray name = nativePath(text);
        struct stat before, after;
        const bool was
            = sys::fstatat(dir.get(), name.constData(), &before, AT_SYMLINK_NOFOLLOW) == 0;
        sweepLeftover(dir.get(), name.constData());
        changed = changed
            || (was && sys::fstatat(dir.get(), name.constData(), &after, AT_SYMLINK_NOFOLLOW) != 0);
    }
    if (changed)
        index.invalidate(folder);
}

// Clears the leftovers of ended processes (see sweepLeftovers) in the two folders of a move,
// once per folder; a batch names the same folders at every file, so the last two are
// remembered and the usual call costs two comparisons.
void sweepFoldersOf(DirectoryIndex &index, const QString &from, const QString &to)
{
    static QString recent[2];
    for (const QString *folder : {&from, &to}) {
        if (recent[0] == *folder || recent[1] == *folder)
            continue;
        recent[1] = std::exchange(recent[0], *folder);
        sweepLeftovers(index, recent[0]);
    }
}

// The move as one no-replace rename where the folders' indexes decide it alone: the
// destination's folder is there in this spelling and holds no spelling of the new name, and the
// source is listed under the name given (or its folder has no index). Where a folder is held,
// the rename goes through its descriptor, so it acts in the folder the index describes. False
// when the indexes do not decide it or the rename is refused: a refused rename leaves no trace,
// so the full way can try again.
bool renameByIndex(DirectoryIndex &index, const EntryName &from, const EntryName &to)
{
    const DirectoryIndex::Probe dst = index.probe(to.folder, to.name);
    if (!dst.indexed || dst.taken)
        return false;
    const DirectoryIndex::Probe src = index.probe(from.folder, from.name, false);
    if (src.indexed && !src.exact)
        return false;
    const KernelName fromName(src.descriptor >= 0 ? from.name : joinPath(from.folder, from.name));
    const KernelName toName(dst.descriptor >= 0 ? to.name : joinPath(to.folder, to.name));
    if (sys::renameat2(src.descriptor >= 0 ? src.descriptor : AT_FDCWD, fromName.get(),
                       dst.descriptor >= 0 ? dst.descriptor : AT_FDCWD, toName.get(),
                       RENAME_NOREPLACE)
        != 0)
        return false;
    noteMove(index, from.folder, from.name, to.folder, to.name, RenameWay::Renamed);
    return true;
}

// Whether two folder paths lead to one folder.
bool sameFolder(const QString &a, const QString &b)
{
    struct stat x, y;
    return a == b
        || (sys::stat(nativePath(a).constData(), &x) == 0
            && sys::stat(nativePath(b).constData(), &y) == 0 && sameInode(x, y));
}

// The move with every name resolved on disk: the folders and the source in any spelling, the
// case variants of the new name told apart from the source itself, the entry to replace checked
// just before the one rename that replaces it, and the fallbacks of file systems that take no
// flags or lie elsewhere.
FileResult moveResolving(DirectoryIndex &index, const EntryName &from, const EntryName &to,
                         const FileIdentity *replaced, CrossMoveObserver *observer)
{
    const std::optional<Entry> found = resolveEntry(index, from);
    if (!found)
        return failure(ENOENT);
    const Entry &source = *found;
    const std::optional<QString> folder = resolveFolder(index, to.folder);
    if (!folder)
        return failure(ENOENT); // no folder is created for the destination
    const QString &dstFolder = *folder;
    const QString &dstName = to.name;
    const QString dstPath = joinPath(dstFolder, dstName);
    const bool inPlace = sameFolder(source.folder, dstFolder);
    const QByteArray fromPath = nativePath(source.path);
    const QByteArray toPath = nativePath(dstPath);
    const auto isReplaced = [&](const struct stat &st) {
        return replaced && quint64(st.st_dev) == replaced->device
            && quint64(st.st_ino) == replaced->inode;
    };
    struct stat there; // the entry a replacing move replaces
    if (replaced && sys::lstat(toPath.constData(), &there) != 0)
        return failure(errno);

    // Any spelling of the new name counts as taken, except the source's own entry, so that a
    // file can change the case of its own name, and the entry a replacing move replaces. A file
    // system that ignores case finds a listed entry under a spelling no listing holds, and
    // through FUSE may report another inode number for it: such a spelling, where the source is
    // the only one listed, is the source itself.
    const QStringList variants = index.variants(dstFolder, dstName);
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
        if (replaced && variant == dstName)
            continue; // checked below
        struct stat st;
        if (lstatPath(joinPath(dstFolder, variant), &st) && !isSource(variant, st)
            && !isReplaced(st))
            return failure(EEXIST);
    }

    if (replaced) {
        if (!isReplaced(there))
            return failure(EAGAIN); // not the file that was to be replaced
        if (sameInode(there, source.st))
            return failure(EEXIST); // a second name of the source: renaming onto it does nothing
        if (isFolder(dstPath, there))
            return failure(EISDIR);
        // rename looks only at the folder's permissions (and root at none): a read-only file is
        // refused here, as it is for a deletion.
        if (isReadOnly(there))
            return failure(EACCES);
        if (sys::rename(fromPath.constData(), toPath.constData()) != 0) {
            // A rename within one folder never crosses file systems: there EXDEV is a refusal,
            // and a copy would give the file another identity for nothing.
            if (errno == EXDEV && !inPlace)
                return moveAcrossFileSystems(index, source, dstFolder, dstName, &there, observer);
            if (errno != EEXIST)
                return failure(errno);
            Fd dir(
                sys::open(nativePath(dstFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (!dir.valid())
                return failure(errno);
            bool leftover = false;
            const FileResult moved = replaceInSteps(AT_FDCWD, fromPath.constData(), dir.get(),
                                                    nativePath(dstName), there, leftover);
            if (leftover)
                index.invalidate(dstFolder);
            if (!moved)
                return moved;
        }
        index.noteRemoved(source.folder, source.name);
        index.noteReplaced(dstFolder, dstName);
        return {};
    }

    const bool isDir = S_ISDIR(source.st.st_mode);
    RenameWay way = RenameWay::Renamed;
    if (sys::renameat2(AT_FDCWD, fromPath.constData(), AT_FDCWD, toPath.constData(),
                       RENAME_NOREPLACE)
        != 0) {
        const int error = errno;
        struct stat dstSt;
        const bool dstTaken = sys::lstat(toPath.constData(), &dstSt) == 0;
        if (dstTaken && inPlace && dstName == source.name && sameInode(dstSt, source.st))
            return {}; // the entry already has this name
        if ((error == EEXIST || error == EINVAL) && dstTaken) {
            // A case-insensitive file system finds the source under the new spelling, which
            // no listing holds. The kernel treats a rename onto the same file as done, and a
            // file system behind FUSE may take it for a rename onto another file, so the new
            // spelling is reached through a free name, never replacing anything.
            if (inPlace && !variants.contains(dstName) && isSource(dstName, dstSt))
                return respell(index, source, dstName);
            return failure(EEXIST);
        }
        if (error == EXDEV && !inPlace)
            return moveAcrossFileSystems(index, source, dstFolder, dstName, nullptr, observer);
        if (error != EINVAL)
            return failure(error);
        // The file system takes no flags (network mounts, FUSE).
        if (const FileResult moved = renameWithoutFlags(AT_FDCWD, fromPath.constData(), AT_FDCWD,
                                                        toPath.constData(), isDir, &way);
            !moved)
            return moved;
    }
    noteMove(index, source.folder, source.name, dstFolder, dstName, way);
    return {};
}

} // namespace

FileResult setAsideDamaged(int dir, const QByteArray &name, QByteArray *aside)
{
    for (int n = 0; n < 1000; ++n) {
        const QByteArray candidate
            = name + (n == 0 ? QByteArray() : '.' + QByteArray::number(n)) + ".damaged";
        const FileResult moved
            = renameWithoutReplacing(dir, name.constData(), dir, candidate.constData(), false);
        if (moved && aside)
            *aside = candidate;
        if (moved || moved.code() != EEXIST)
            return moved;
    }
    return failure(EEXIST);
}

FileResult writeAll(int fd, QByteArrayView bytes)
{
    while (!bytes.isEmpty()) {
        const ssize_t written = sys::write(fd, bytes.data(), size_t(bytes.size()));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return failure(errno);
        }
        bytes = bytes.sliced(written);
    }
    return {};
}

bool processGone(qint64 pid)
{
    return pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

FileResult renameWithoutReplacing(int fromDir, const char *from, int toDir, const char *to,
                                  bool folder, RenameWay *way)
{
    if (way)
        *way = RenameWay::Renamed;
    if (sys::renameat2(fromDir, from, toDir, to, RENAME_NOREPLACE) == 0)
        return {};
    if (errno != EINVAL)
        return failure(errno);
    return renameWithoutFlags(fromDir, from, toDir, to, folder, way);
}

FileResult moveEntry(DirectoryIndex &index, const EntryName &from, const EntryName &to,
                     const FileIdentity *replaced, CrossMoveObserver *observer)
{
    if (!isEntryName(from) || !isEntryName(to))
        return failure(EINVAL);
    // Copies only of an end whose folder is not written cleanly.
    std::optional<EntryName> cleanFrom, cleanTo;
    if (!isCleanFolder(from.folder))
        cleanFrom = checkedEnd(from);
    if (!isCleanFolder(to.folder))
        cleanTo = checkedEnd(to);
    const EntryName &source = cleanFrom ? *cleanFrom : from;
    const EntryName &destination = cleanTo ? *cleanTo : to;
    sweepFoldersOf(index, source.folder, destination.folder);
    // One check of each folder serves the whole move.
    DirectoryIndex::Operation operation(index);
    if (!replaced && renameByIndex(index, source, destination))
        return {};
    return moveResolving(index, source, destination, replaced, observer);
}

namespace {

// A move of two paths, each cut into its folder and name.
FileResult movePaths(const QString &existing, const QString &newName, const FileIdentity *replaced)
{
    const std::optional<EntryName> from = splitPath(existing);
    if (!from)
        return failure(ENOENT);
    const std::optional<EntryName> to = splitPath(newName);
    if (!to)
        return failure(EINVAL);
    return moveEntry(programIndex(), *from, *to, replaced);
}

} // namespace

bool MoveFileA(const QString &existing, const QString &newName)
{
    return reportResult(movePaths(existing, newName, nullptr));
}

bool MoveFileReplacing(const QString &existing, const QString &newName, FileIdentity replaced)
{
    return reportResult(movePaths(existing, newName, &replaced));
}

bool DeleteFileA(const QString &path)
{
    DirectoryIndex &index = programIndex();
    DirectoryIndex::Operation operation(index);
    const std::optional<EntryName> end = splitPath(path);
    const std::optional<Entry> entry = end ? resolveEntry(index, *end) : std::nullopt;
    if (!entry)
        return reportResult(failure(ENOENT));
    if (isFolder(entry->path, entry->st))
        return reportResult(failure(EISDIR));
    // unlink looks only at the folder's permissions (and root at none): a read-only file is
    // refused here, as the attribute promises.
    if (isReadOnly(entry->st))
        return reportResult(failure(EACCES));
    if (sys::unlink(nativePath(entry->path).constData()) != 0)
        return reportResult(failure(errno));
    index.noteRemoved(entry->folder, entry->name);
    return reportResult({});
}

} // namespace platform
