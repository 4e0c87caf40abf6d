#include "platform/files/syscalls.h"

#include <array>
#include <mutex>

namespace platform::sys {

namespace detail {
std::atomic<bool> g_watched{false};
} // namespace detail

namespace {

std::array<std::atomic<int>, kSysCallKinds> s_calls{};
std::atomic<int> s_armedKind{-1};
std::atomic<int> s_nth{0};
std::atomic<int> s_error{0};
std::atomic<bool> s_persist{false};
std::atomic<bool> s_fired{false};
std::atomic<bool> s_recording{false};
std::mutex s_notesLock; // a batch may move files on more than one thread
std::vector<NotedCall> s_notes;

void note(NotedCall call, const struct stat *st)
{
    if (st) {
        call.device = st->st_dev;
        call.inode = st->st_ino;
    }
    const std::lock_guard lock(s_notesLock);
    s_notes.push_back(std::move(call));
}

void resetCounts()
{
    for (std::atomic<int> &calls : s_calls)
        calls.store(0, std::memory_order_relaxed);
    s_fired.store(false, std::memory_order_relaxed);
}

} // namespace

bool detail::fails(SysCall kind) noexcept
{
    const int call = s_calls[size_t(kind)].fetch_add(1, std::memory_order_relaxed) + 1;
    if (s_armedKind.load(std::memory_order_relaxed) != int(kind))
        return false;
    const int nth = s_nth.load(std::memory_order_relaxed);
    if (call != nth && !(call > nth && s_persist.load(std::memory_order_relaxed)))
        return false;
    s_fired.store(true, std::memory_order_relaxed);
    errno = s_error.load(std::memory_order_relaxed);
    return true;
}

bool detail::failsOnFile(SysCall kind, int fd) noexcept
{
    if (fails(kind))
        return true;
    if (s_recording.load(std::memory_order_relaxed)) {
        const int error = errno;
        struct stat st;
        const bool seen = ::fstat(fd, &st) == 0;
        try {
            NotedCall call;
            call.kind = kind;
            note(std::move(call), seen ? &st : nullptr);
        } catch (...) {
            // A note that cannot be kept is missing from the record, which the test sees.
        }
        errno = error;
    }
    return false;
}

bool detail::failsOnName(SysCall kind, int dir, const char *path, int statFlags,
                         const char *to) noexcept
{
    if (fails(kind))
        return true;
    if (s_recording.load(std::memory_order_relaxed)) {
        const int error = errno;
        struct stat st;
        const bool seen = ::fstatat(dir, path, &st, statFlags) == 0;
        try {
            NotedCall call;
            call.kind = kind;
            call.path = path;
            call.to = to ? to : "";
            note(std::move(call), seen ? &st : nullptr);
        } catch (...) {
            // As above.
        }
        errno = error;
    }
    return false;
}

void faults::count()
{
    detail::g_watched.store(false);
    s_armedKind.store(-1);
    resetCounts();
    detail::g_watched.store(true);
}

void faults::arm(SysCall kind, int nth, int error, bool persist)
{
    detail::g_watched.store(false);
    resetCounts();
    s_nth.store(nth);
    s_error.store(error);
    s_persist.store(persist);
    s_armedKind.store(int(kind));
    detail::g_watched.store(true);
}

void faults::disarm()
{
    detail::g_watched.store(false);
    s_armedKind.store(-1);
    s_recording.store(false);
}

void faults::record()
{
    {
        const std::lock_guard lock(s_notesLock);
        s_notes.clear();
    }
    s_recording.store(true);
}

std::vector<NotedCall> faults::noted()
{
    const std::lock_guard lock(s_notesLock);
    return s_notes;
}

int faults::calls(SysCall kind)
{
    return s_calls[size_t(kind)].load(std::memory_order_relaxed);
}

bool faults::fired()
{
    return s_fired.load(std::memory_order_relaxed);
}

const char *faults::name(SysCall kind)
{
    switch (kind) {
    case SysCall::Open:
        return "open";
    case SysCall::Read:
        return "read";
    case SysCall::Write:
        return "write";
    case SysCall::CopyRange:
        return "copy_file_range";
    case SysCall::Fsync:
        return "fsync";
    case SysCall::Truncate:
        return "ftruncate";
    case SysCall::Stat:
        return "stat";
    case SysCall::Rename:
        return "renameat2";
    case SysCall::Link:
        return "link";
    case SysCall::Unlink:
        return "unlink";
    case SysCall::Mkdir:
        return "mkdir";
    case SysCall::Chmod:
        return "fchmod";
    case SysCall::Chown:
        return "fchown";
    case SysCall::Utimens:
        return "utimens";
    case SysCall::Xattr:
        return "xattr";
    case SysCall::ReadDir:
        return "readdir";
    case SysCall::Lock:
        return "flock";
    }
    return "?";
}

} // namespace platform::sys
