#pragma once

#include <QByteArray>

#include <cstdio>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <unistd.h>

// A benchmark that cannot lay out its folders has nothing to measure: it stops by this
// exception, caught in main, so that the folders made so far are removed on the way out (a
// folder of a million files left in /dev/shm holds its memory until someone removes it).
struct BenchFailure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Creates a one-byte file that must not exist yet.
inline void touch(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, "x", 1) != 1) {
        std::perror(path.constData());
        if (fd >= 0)
            ::close(fd);
        throw BenchFailure("cannot create " + std::string(path.constData()));
    }
    ::close(fd);
}

// Runs a benchmark's body; a BenchFailure, or a control missing from the window the benchmark
// drives (MissingControl, a runtime_error too), ends it with status 1 after its folders are gone.
template<typename Body>
int runBench(Body body)
{
    try {
        return body();
    } catch (const std::runtime_error &failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
}
