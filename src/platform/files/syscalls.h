#pragma once

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

// Every call the file services make to the file system goes through these wrappers, which have
// the shape of the calls they wrap. A test can make the Nth call of one kind fail with an error
// of its choosing (sys::faults below), and so walk every failure a batch can
// meet. Unarmed, a wrapper costs one relaxed load of a flag that is never set, and the call.
//
// close(2) is not wrapped: the descriptor is gone whatever it answers, and the writers that care
// whether the data reached the disk learn it from fsync(2) before they close.
namespace platform::sys {

// The kinds of call, as a test counts and fails them.
enum class SysCall : std::uint8_t {
    Open, // open, openat, mkostemp
    Read, // read, pread
    Write, // write
    CopyRange, // copy_file_range
    Fsync, // fsync, fdatasync
    Truncate, // ftruncate
    Stat, // stat, lstat, fstat, fstatat, statx, access
    Rename, // rename, renameat, renameat2
    Link, // linkat
    Unlink, // unlink, unlinkat
    Mkdir, // mkdir, mkdirat
    Chmod, // fchmod, fchmodat
    Chown, // fchown
    Utimens, // futimens, utimensat
    Xattr, // the calls on extended attributes
    ReadDir, // opendir, fdopendir, readdir, getdents64
    Lock, // flock
};
inline constexpr int kSysCallKinds = int(SysCall::Lock) + 1;

// A call that flushes a file, or gives, changes or takes away a name, as a test sees it made:
// the file it acts on, by device and inode as they were just before the call (0 and 0 where the
// file could not be looked at), and the names passed, as passed.
struct NotedCall
{
    SysCall kind = SysCall::Open;
    dev_t device = 0;
    ino_t inode = 0;
    std::string path; // the name acted on; empty for a call on a descriptor
    std::string to; // the new name of a rename or link
};

namespace detail {
// Set only while a test counts or fails calls.
extern std::atomic<bool> g_watched;
// Counts a call of `kind`; true, with errno set, when it is the call to fail.
bool fails(SysCall kind) noexcept;
// As fails(), and while a test records, notes the call when it is made.
bool failsOnFile(SysCall kind, int fd) noexcept;
bool failsOnName(SysCall kind, int dir, const char *path, int statFlags,
                 const char *to = nullptr) noexcept;
} // namespace detail

// For tests: counting the calls, and failing one of them. The state is one for the process, as
// a batch may look files up on more than one thread.
namespace faults {
// Counts every call from now on, each kind from 0, and fails none.
void count();
// Counts as count() does, and makes the `nth` call of `kind` from now on (1 for the next) fail
// with `error`: only that one, or with `persist` that one and every later call of the kind (a
// disk that stays full).
void arm(SysCall kind, int nth, int error, bool persist = false);
// Stops counting and failing; the counts stay readable.
void disarm();
// The calls of `kind` counted since count() or arm().
int calls(SysCall kind);
// Whether the armed call was reached.
bool fired();
// The kind's name, for messages ("renameat2" stands for the renames).
const char *name(SysCall kind);
// From now until disarm(), also notes, in order, every flush, rename, link and removal that is
// made while calls are counted (not the ones that arm() fails): what reached the disk before
// which name changed. Clears the earlier notes; count() and arm() keep them.
void record();
// The calls noted since record().
std::vector<NotedCall> noted();
} // namespace faults

inline bool injected(SysCall kind) noexcept
{
    if (detail::g_watched.load(std::memory_order_relaxed)) [[unlikely]]
        return detail::fails(kind);
    return false;
}
// The same for the calls that a test may record (faults::record()): on a descriptor, and on a
// name, which is looked at with `statFlags` (fstatat's) to tell the file.
inline bool injectedOn(SysCall kind, int fd) noexcept
{
    if (detail::g_watched.load(std::memory_order_relaxed)) [[unlikely]]
        return detail::failsOnFile(kind, fd);
    return false;
}
inline bool injectedOn(SysCall kind, int dir, const char *path, int statFlags,
                       const char *to = nullptr) noexcept
{
    if (detail::g_watched.load(std::memory_order_relaxed)) [[unlikely]]
        return detail::failsOnName(kind, dir, path, statFlags, to);
    return false;
}

inline int open(const char *path, int flags, mode_t mode = 0)
{
    return injected(SysCall::Open) ? -1 : ::open(path, flags, mode);
}
inline int openat(int dir, const char *path, int flags, mode_t mode = 0)
{
    return injected(SysCall::Open) ? -1 : ::openat(dir, path, flags, mode);
}
inline int mkostemp(char *pattern, int flags)
{
    return injected(SysCall::Open) ? -1 : ::mkostemp(pattern, flags);
}

inline ssize_t read(int fd, void *buffer, size_t size)
{
    return injected(SysCall::Read) ? -1 : ::read(fd, buffer, size);
}
inline ssize_t pread(int fd, void *buffer, size_t size, off_t offset)
{
    return injected(SysCall::Read) ? -1 : ::pread(fd, buffer, size, offset);
}
inline ssize_t write(int fd, const void *buffer, size_t size)
{
    return injected(SysCall::Write) ? -1 : ::write(fd, buffer, size);
}
inline ssize_t copy_file_range(int in, off_t *inOffset, int out, off_t *outOffset, size_t size,
                               unsigned int flags)
{
    return injected(SysCall::CopyRange)
        ? -1
        : ::copy_file_range(in, inOffset, out, outOffset, size, flags);
}

inline int fsync(int fd)
{
    return injectedOn(SysCall::Fsync, fd) ? -1 : ::fsync(fd);
}
inline int fdatasync(int fd)
{
    return injectedOn(SysCall::Fsync, fd) ? -1 : ::fdatasync(fd);
}
inline int ftruncate(int fd, off_t length)
{
    return injected(SysCall::Truncate) ? -1 : ::ftruncate(fd, length);
}

inline int stat(const char *path, struct stat *st)
{
    return injected(SysCall::Stat) ? -1 : ::stat(path, st);
}
inline int lstat(const char *path, struct stat *st)
{
    return injected(SysCall::Stat) ? -1 : ::lstat(path, st);
}
inline int fstat(int fd, struct stat *st)
{
    return injected(SysCall::Stat) ? -1 : ::fstat(fd, st);
}
inline int fstatat(int dir, const char *path, struct stat *st, int flags)
{
    return injected(SysCall::Stat) ? -1 : ::fstatat(dir, path, st, flags);
}
inline int statx(int dir, const char *path, int flags, unsigned int mask, struct statx *st)
{
    return injected(SysCall::Stat) ? -1 : ::statx(dir, path, flags, mask, st);
}
inline int access(const char *path, int mode)
{
    return injected(SysCall::Stat) ? -1 : ::access(path, mode);
}

inline int rename(const char *from, const char *to)
{
    return injectedOn(SysCall::Rename, AT_FDCWD, from, AT_SYMLINK_NOFOLLOW, to)
        ? -1
        : ::rename(from, to);
}
inline int renameat(int fromDir, const char *from, int toDir, const char *to)
{
    return injectedOn(SysCall::Rename, fromDir, from, AT_SYMLINK_NOFOLLOW, to)
        ? -1
        : ::renameat(fromDir, from, toDir, to);
}
inline int renameat2(int fromDir, const char *from, int toDir, const char *to, unsigned int flags)
{
    return injectedOn(SysCall::Rename, fromDir, from, AT_SYMLINK_NOFOLLOW, to)
        ? -1
        : ::renameat2(fromDir, from, toDir, to, flags);
}
inline int linkat(int fromDir, const char *from, int toDir, const char *to, int flags)
{
    // The file linked: what `from` leads to with AT_SYMLINK_FOLLOW (a descriptor's
    // /proc/self/fd entry), the descriptor itself with AT_EMPTY_PATH, else the entry.
    const int statFlags
        = (flags & AT_EMPTY_PATH) | ((flags & AT_SYMLINK_FOLLOW) ? 0 : AT_SYMLINK_NOFOLLOW);
    return injectedOn(SysCall::Link, fromDir, from, statFlags, to)
        ? -1
        : ::linkat(fromDir, from, toDir, to, flags);
}
inline int unlink(const char *path)
{
    return injectedOn(SysCall::Unlink, AT_FDCWD, path, AT_SYMLINK_NOFOLLOW) ? -1 : ::unlink(path);
}
inline int unlinkat(int dir, const char *path, int flags)
{
    return injectedOn(SysCall::Unlink, dir, path, AT_SYMLINK_NOFOLLOW)
        ? -1
        : ::unlinkat(dir, path, flags);
}
inline int mkdir(const char *path, mode_t mode)
{
    return injected(SysCall::Mkdir) ? -1 : ::mkdir(path, mode);
}
inline int mkdirat(int dir, const char *path, mode_t mode)
{
    return injected(SysCall::Mkdir) ? -1 : ::mkdirat(dir, path, mode);
}

inline int fchmod(int fd, mode_t mode)
{
    return injected(SysCall::Chmod) ? -1 : ::fchmod(fd, mode);
}
inline int fchmodat(int dir, const char *path, mode_t mode, int flags)
{
    return injected(SysCall::Chmod) ? -1 : ::fchmodat(dir, path, mode, flags);
}
inline int fchown(int fd, uid_t owner, gid_t group)
{
    return injected(SysCall::Chown) ? -1 : ::fchown(fd, owner, group);
}
inline int futimens(int fd, const timespec times[2])
{
    return injected(SysCall::Utimens) ? -1 : ::futimens(fd, times);
}
inline int utimensat(int dir, const char *path, const timespec times[2], int flags)
{
    return injected(SysCall::Utimens) ? -1 : ::utimensat(dir, path, times, flags);
}

inline ssize_t flistxattr(int fd, char *list, size_t size)
{
    return injected(SysCall::Xattr) ? -1 : ::flistxattr(fd, list, size);
}
inline ssize_t fgetxattr(int fd, const char *name, void *value, size_t size)
{
    return injected(SysCall::Xattr) ? -1 : ::fgetxattr(fd, name, value, size);
}
inline int fsetxattr(int fd, const char *name, const void *value, size_t size, int flags)
{
    return injected(SysCall::Xattr) ? -1 : ::fsetxattr(fd, name, value, size, flags);
}
inline ssize_t lgetxattr(const char *path, const char *name, void *value, size_t size)
{
    return injected(SysCall::Xattr) ? -1 : ::lgetxattr(path, name, value, size);
}
inline int lsetxattr(const char *path, const char *name, const void *value, size_t size, int flags)
{
    return injected(SysCall::Xattr) ? -1 : ::lsetxattr(path, name, value, size, flags);
}
inline int lremovexattr(const char *path, const char *name)
{
    return injected(SysCall::Xattr) ? -1 : ::lremovexattr(path, name);
}

inline DIR *opendir(const char *path)
{
    return injected(SysCall::ReadDir) ? nullptr : ::opendir(path);
}
inline DIR *fdopendir(int fd)
{
    return injected(SysCall::ReadDir) ? nullptr : ::fdopendir(fd);
}
// Null at the end of the folder with errno unchanged, and null with errno set on a failure:
// a caller that must tell the two apart clears errno first.
inline dirent *readdir(DIR *dir)
{
    return injected(SysCall::ReadDir) ? nullptr : ::readdir(dir);
}
inline ssize_t getdents64(int fd, void *buffer, size_t size)
{
    return injected(SysCall::ReadDir) ? -1 : ::getdents64(fd, buffer, size);
}

inline int flock(int fd, int operation)
{
    return injected(SysCall::Lock) ? -1 : ::flock(fd, operation);
}

} // namespace platform::sys
