#pragma once

#include <dirent.h>
#include <memory>
#include <unistd.h>
#include <utility>

namespace platform {

// A file descriptor that is closed when it goes out of scope, or when another takes its place.
class Fd
{
public:
    explicit Fd(int fd = -1)
        : m_fd(fd)
    { }
    ~Fd() { reset(); }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    Fd(Fd &&other) noexcept
        : m_fd(other.release())
    { }
    Fd &operator=(Fd &&other) noexcept
    {
        reset(other.release());
        return *this;
    }
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release() { return std::exchange(m_fd, -1); }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    // Closes now, for a caller that must know whether the close succeeded (a file system may
    // report a failed write only there): 0, or -1 with errno set.
    int close() { return m_fd >= 0 ? ::close(release()) : 0; }

private:
    int m_fd;
};

// A folder opened for reading its entries one by one, closed when it goes out of scope.
struct DirCloser
{
    void operator()(DIR *dir) const { ::closedir(dir); }
};
using DirStream = std::unique_ptr<DIR, DirCloser>;

} // namespace platform
