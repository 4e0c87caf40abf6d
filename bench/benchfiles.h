#pragma once

#include <QByteArray>

#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

// Creates a one-byte file that must not exist yet; a benchmark that cannot lay out its folder
// has nothing to measure, so it stops.
inline void touch(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, "x", 1) != 1) {
        std::perror(path.constData());
        std::exit(1);
    }
    ::close(fd);
}
