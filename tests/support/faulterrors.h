#pragma once

#include "platform/files/syscalls.h"

#include <QString>

#include <cerrno>
#include <cstring>
#include <initializer_list>

namespace testsupport {

// The errors each kind of call can return, of those a batch meets in practice: a failing disk
// (EIO), a full one (ENOSPC), another file system (EXDEV), a refusal (EACCES, EPERM), a name
// taken (EEXIST), a call or flag the file system lacks (ENOSYS, EINVAL).
struct FaultErrors
{
    platform::sys::SysCall kind;
    std::initializer_list<int> errors;
};

using platform::sys::SysCall;
inline constexpr FaultErrors kFaultErrors[] = {
    {SysCall::Open, {EIO, ENOSPC, EACCES, EPERM, EEXIST, EINVAL}},
    {SysCall::Read, {EIO, EINVAL}},
    {SysCall::Write, {EIO, ENOSPC, EINVAL}},
    {SysCall::CopyRange, {EIO, ENOSPC, EXDEV, EPERM, ENOSYS, EINVAL}},
    {SysCall::Fsync, {EIO, ENOSPC, EINVAL}},
    {SysCall::Truncate, {EIO, EPERM, EINVAL}},
    {SysCall::Stat, {EIO, EACCES}},
    {SysCall::Rename, {EIO, ENOSPC, EXDEV, EACCES, EPERM, EEXIST, ENOSYS, EINVAL}},
    {SysCall::Link, {EIO, ENOSPC, EXDEV, EACCES, EPERM, EEXIST, EINVAL}},
    {SysCall::Unlink, {EIO, EACCES, EPERM}},
    {SysCall::Mkdir, {EIO, ENOSPC, EACCES, EPERM, EEXIST}},
    {SysCall::Chmod, {EIO, EPERM}},
    {SysCall::Chown, {EIO, EPERM}},
    {SysCall::Utimens, {EIO, EACCES, EPERM, EINVAL}},
    {SysCall::Xattr, {EIO, ENOSPC, EACCES, EPERM, ENOSYS}},
    {SysCall::ReadDir, {EIO, EACCES}},
    {SysCall::Lock, {EINVAL, ENOLCK}},
};
static_assert(std::size(kFaultErrors) == platform::sys::kSysCallKinds);

inline QString errorName(int error)
{
    return QString::fromLatin1(strerrorname_np(error));
}

} // namespace testsupport
