#pragma once

#include <QFile>
#include <QString>

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// Entries that are neither files nor folders, made at an absolute path, as a test's fixture
// needs them beside its files: a FIFO, a listening socket's name, a link to a device. Each
// returns false when the entry could not be made.
namespace special {

inline bool makeFifo(const QString &path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0;
}

// The socket is closed again; its name stays in the folder, as a program that died leaves it.
inline bool makeSocket(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    sockaddr_un address{};
    if (native.size() >= qsizetype(sizeof address.sun_path))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    const bool bound
        = ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

inline bool makeLink(const char *target, const QString &path)
{
    return ::symlink(target, QFile::encodeName(path).constData()) == 0;
}

} // namespace special
