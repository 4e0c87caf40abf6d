#include "platform/files/safefolder.h"

#include "platform/files/pathname.h"
#include "platform/files/syscalls.h"

#include <QByteArray>

#include <cerrno>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

namespace {

OpenedFolder failed(int code)
{
    return {Fd(), FileResult::failure(code ? code : EIO)};
}

// -1 with errno ENOSYS where the kernel (or a sandbox's filter: EPERM) has no openat2; glibc of
// Debian 12 has no wrapper for it.
int openat2NoLinks(const char *path)
{
    open_how how{};
    how.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS;
    if (sys::injected(sys::SysCall::Open))
        return -1;
    return int(::syscall(SYS_openat2, AT_FDCWD, path, &how, sizeof how));
}

// The walk from "/": each component through the one before by O_PATH (which needs only search
// permission on the way, as a path lookup does), none of them followed where it is a link.
OpenedFolder walkNoLinks(const QByteArray &path)
{
    Fd at(sys::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!at.valid())
        return failed(errno);
    qsizetype from = 1;
    while (from < path.size()) {
        qsizetype to = path.indexOf('/', from);
        if (to < 0)
            to = path.size();
        if (to > from) {
            const QByteArray component = path.sliced(from, to - from);
            // O_PATH with O_NOFOLLOW opens a link itself, so what was opened is looked at.
            Fd next(sys::openat(at.get(), component.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
            if (!next.valid())
                return failed(errno);
            struct stat st = {};
            if (sys::fstat(next.get(), &st) != 0)
                return failed(errno);
            if (S_ISLNK(st.st_mode))
                return failed(ELOOP);
            if (!S_ISDIR(st.st_mode))
                return failed(ENOTDIR);
            at = std::move(next);
        }
        from = to + 1;
    }
    // The folder itself for reading, through the descriptor of the folder it is: "." of it.
    Fd folder(sys::openat(at.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid())
        return failed(errno);
    return {std::move(folder), FileResult()};
}

} // namespace

OpenedFolder openFolderWithoutLinks(QStringView path)
{
    const QByteArray bytes = nativePath(path);
    if (!bytes.startsWith('/') || bytes.contains('\0'))
        return failed(EINVAL);
    const int fd = openat2NoLinks(bytes.constData());
    if (fd >= 0)
        return {Fd(fd), FileResult()};
    // Anything but a verdict on the path itself means the call is not to be had here.
    if (errno != ENOSYS && errno != EPERM && errno != E2BIG && errno != EINVAL)
        return failed(errno);
    return walkNoLinks(bytes);
}

} // namespace platform
