#pragma once

#include "platform/files/fd.h"
#include "platform/files/fileresult.h"

#include <QStringView>

namespace platform {

// A folder opened by openFolderWithoutLinks: the descriptor, or why it could not be had.
struct OpenedFolder
{
    Fd fd;
    FileResult result; // success exactly when `fd` is valid

    explicit operator bool() const { return fd.valid(); }
};

// Opens the folder at the absolute `path` for reading and as the base of *at calls, following
// no symbolic link on the way: not at the end, not in the middle. Where the kernel has openat2
// the whole path is resolved with RESOLVE_NO_SYMLINKS in one call; elsewhere it is walked from
// "/" one component at a time, each opened with O_NOFOLLOW. Repeated separators count as one;
// "." and ".." are what the kernel makes of them. Fails with ELOOP where a component is a
// symbolic link, ENOTDIR where one is no folder, EINVAL for a path that is not absolute (or
// holds a NUL), and otherwise with the error of the open that failed.
OpenedFolder openFolderWithoutLinks(QStringView path);

} // namespace platform
