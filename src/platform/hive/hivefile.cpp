#include "platform/hive/hivefile.h"

#include "platform/files/fileops.h"
#include "platform/files/syscalls.h"
#include "platform/hive/hiveformat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace platform::hive {

namespace {

FileStamp stampFrom(const struct stat &st)
{
    FileStamp stamp;
    stamp.known = true;
    stamp.present = true;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.modified = st.st_mtim;
    stamp.changed = st.st_ctim;
    return stamp;
}

bool sameTime(const timespec &a, const timespec &b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Whether a change made from now on is sure to give the file another change time. The file
// systems take change times from the coarse clock, so a change within its present tick can leave
// the time as it is; a file changed before that tick cannot be changed again unseen.
bool settled(const timespec &changed)
{
    timespec now = {};
    if (::clock_gettime(CLOCK_REALTIME_COARSE, &now) != 0)
        return false;
    return changed.tv_sec < now.tv_sec
        || (changed.tv_sec == now.tv_sec && changed.tv_nsec < now.tv_nsec);
}

// The whole file; missing is set (and the read succeeds) when there is no file at path. stamp
// receives the state of the file as it was opened, before a byte was read, so that a change
// made while it is read gives the file another stamp than the one recorded.
bool readWholeFile(const QString &path, QByteArray *bytes, bool *missing, FileStamp *stamp)
{
    *missing = false;
    *stamp = FileStamp();
    bytes->clear();
    Fd fd(sys::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) {
        *missing = !QFileInfo::exists(path);
        if (*missing)
            stamp->known = true;
        return *missing;
    }
    struct stat st = {};
    const bool stamped = sys::fstat(fd.get(), &st) == 0;
    char buffer[65536];
    for (;;) {
        const ssize_t got = sys::read(fd.get(), buffer, sizeof buffer);
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            bytes->clear();
            return false;
        }
        bytes->append(buffer, got);
    }
    if (stamped && settled(st.st_ctim))
        *stamp = stampFrom(st);
    return true;
}

void syncFolder(const QByteArray &folder)
{
    const Fd fd(sys::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid())
        sys::fsync(fd.get());
}

// Temporary files are named "<hive>.tmp.<pid>.<six letters or digits>", beside the hive; the
// owner's process id lets the next start tell a leftover of a killed process from a file being
// written right now (see removeLeftovers()).
QByteArray temporaryPrefix(const QByteArray &target)
{
    return target + ".tmp." + QByteArray::number(qint64(::getpid())) + '.';
}

// Gives the unnamed file open on fd a temporary name in its folder; false when the system cannot
// (no /proc, or a file system that refuses links).
bool nameUnnamedFile(int fd, const QByteArray &target, QByteArray *temporary)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        *temporary = temporaryPrefix(target);
        for (int i = 0; i < 6; ++i)
            temporary->append(alphabet[QRandomGenerator::global()->bounded(62)]);
        if (sys::linkat(AT_FDCWD, self.constData(), AT_FDCWD, temporary->constData(),
                        AT_SYMLINK_FOLLOW)
            == 0)
            return true;
        if (errno != EEXIST)
            break;
    }
    temporary->clear();
    return false;
}

// The replacement is written by hand rather than through QSaveFile. Qt 6.4's QSaveFile does
// write into an unnamed file (O_TMPFILE) here, but to replace an existing file it first links
// that file under "<name>.<6 random letters>" and then renames it: strace with the process
// killed at that rename left "user.reg.aerwhO" (100,000 bytes, mode 0644) beside the hive. Such
// a name carries no owner and no mark of its own, so it cannot be told from a file of the
// user's ("user.reg.backup") and never cleared; this file's temporary names carry the writer's pid.
//
// Writes the complete new content under a temporary name in the target's folder. Where the file
// system has O_TMPFILE the file has no name at all until it is complete and flushed, so a process
// killed while writing leaves nothing behind; it is then named just before the rename.
FileResult writeTemporary(const QByteArray &target, const QByteArray &folder,
                          const QByteArray &data, QByteArray *temporary, struct stat *st)
{
    // The whole file written, private to the user, flushed and closed: true, or false with errno
    // telling why. st receives the file's state, or zeros when it cannot be looked at.
    const auto complete = [&data, st](Fd &fd) {
        const bool written = writeAll(fd.get(), data).ok()
            && sys::fchmod(fd.get(), S_IRUSR | S_IWUSR) == 0 && sys::fsync(fd.get()) == 0;
        const int error = errno;
        // Only the kept copy of the hive needs it: a file that cannot be looked at is written
        // all the same, and read again at the next use.
        if (!written || sys::fstat(fd.get(), st) != 0)
            *st = {};
        const bool closed = fd.close() == 0;
        if (!written)
            errno = error;
        return written && closed;
    };
    temporary->clear();
    Fd unnamed(sys::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (unnamed.valid()) {
        if (nameUnnamedFile(unnamed.get(), target, temporary) && complete(unnamed))
            return {};
        if (!temporary->isEmpty())
            sys::unlink(temporary->constData());
    }
    // No unnamed files here (or no way to name one): a named file from the start.
    *temporary = temporaryPrefix(target) + "XXXXXX";
    Fd named(sys::mkostemp(temporary->data(), O_CLOEXEC));
    if (!named.valid()) {
        const int error = errno;
        temporary->clear();
        return FileResult::failure(error);
    }
    if (!complete(named)) {
        const int error = errno;
        sys::unlink(temporary->constData());
        temporary->clear();
        return FileResult::failure(error);
    }
    return {};
}

} // namespace

bool FileStamp::sameAs(const FileStamp &other) const
{
    if (!known || !other.known || present != other.present)
        return false;
    return !present
        || (device == other.device && inode == other.inode && size == other.size
            && sameTime(modified, other.modified) && sameTime(changed, other.changed));
}

FileStamp stampOf(const QString &path)
{
    FileStamp stamp;
    struct stat st = {};
    if (sys::stat(QFile::encodeName(path).constData(), &st) == 0)
        return stampFrom(st);
    stamp.known = errno == ENOENT;
    return stamp;
}

FileResult replaceFile(const QString &path, const QByteArray &data, FileStamp *written)
{
    if (written)
        *written = FileStamp();
    const QByteArray target = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    QByteArray temporary;
    struct stat made = {};
    if (const FileResult result = writeTemporary(target, folder, data, &temporary, &made); !result)
        return result;
    if (sys::rename(temporary.constData(), target.constData()) != 0) {
        const int error = errno;
        sys::unlink(temporary.constData());
        return FileResult::failure(error);
    }
    // The rename sets the change time, so the stamp is taken after it, by name: it is the new
    // file's only when the name still leads to the file just written. Every writer of the hive
    // holds the lock, which the caller holds too.
    if (written) {
        const FileStamp now = stampOf(path);
        if (now.present && now.device == made.st_dev && now.inode == made.st_ino)
            *written = now;
    }
    syncFolder(folder);
    return {};
}

// The parent as the user's umask has it (QDir::mkpath); the hive's own folder private to the
// user. Someone else may make it at the same moment, which is as good.
FileResult ensureFolder(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (QFileInfo(folder).isDir())
        return {};
    if (!QDir().mkpath(QFileInfo(folder).absolutePath()))
        return FileResult::failure(errno ? errno : EACCES);
    if (QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
        || QFileInfo(folder).isDir())
        return {};
    return FileResult::failure(errno ? errno : EACCES);
}

namespace {

// Moves a damaged hive out of the way under a name of its own, never over an earlier one.
bool setAside(const QString &path)
{
    QByteArray aside;
    if (!setAsideDamaged(AT_FDCWD, QFile::encodeName(path), &aside))
        return false;
    qWarning("The settings file %s could not be read; it was kept as %s and the settings start "
             "empty.",
             qUtf8Printable(path), qUtf8Printable(QFile::decodeName(aside)));
    return true;
}

// Whether name is a temporary file of the hive named hiveName: "<hive>.tmp.<pid>.<6>", or
// "<hive>.tmp.<6>" as earlier versions named them (owner 0: unknown), where <6> is six letters
// or digits. Nothing else is ever taken for one.
bool isTemporaryName(const QByteArray &name, const QByteArray &hiveName, pid_t *owner)
{
    const QByteArray prefix = hiveName + ".tmp.";
    if (!name.startsWith(prefix))
        return false;
    const QByteArray rest = name.mid(prefix.size());
    const auto isAlnum = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    };
    if (rest.size() < 6 || !std::all_of(rest.end() - 6, rest.end(), isAlnum))
        return false;
    if (rest.size() == 6) {
        *owner = 0;
        return true;
    }
    const QByteArray number = rest.chopped(7);
    if (rest[rest.size() - 7] != '.' || number.isEmpty() || number.size() > 9
        || !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    *owner = pid_t(number.toInt());
    return *owner > 0;
}

// Removes the temporary files that processes killed while writing the hive left beside it, once
// per hive and process, at its first use. Only a holder of the lock ever writes one, so under
// the lock none is in use; a file whose owner still runs is kept all the same, in case someone
// removed the lock file while that owner held it. A file of another host's process on a shared
// home is safe too, as that owner would hold the lock.
void removeLeftovers(const HiveFile &location, bool locked)
{
    static QSet<QString> done;
    if (location.hive != Hive::User || location.path.isEmpty() || done.contains(location.path))
        return;
    done.insert(location.path);

    const QFileInfo hive(location.path);
    const QByteArray folder = QFile::encodeName(hive.absolutePath());
    const QByteArray hiveName = QFile::encodeName(hive.fileName());
    DIR *dir = sys::opendir(folder.constData());
    if (!dir)
        return;
    std::vector<std::pair<QByteArray, pid_t>> found;
    while (const dirent *entry = sys::readdir(dir)) {
        pid_t owner = 0;
        if (isTemporaryName(QByteArray(entry->d_name), hiveName, &owner))
            found.emplace_back(folder + '/' + entry->d_name, owner);
    }
    ::closedir(dir);
    if (found.empty())
        return;

    std::optional<HiveLock> lock;
    if (!locked) {
        lock.emplace(location.path);
        if (!lock->isLocked())
            return;
    }
    for (const auto &[path, owner] : found) {
        struct stat st = {};
        if (sys::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (owner != 0 && !processGone(owner))
            continue;
        sys::unlink(path.constData());
    }
}

} // namespace

HiveFile hiveFile(Hive hive, const HiveLocation &location)
{
    if (hive == Hive::User)
        return HiveFile{hive, location.userHive, QStringLiteral("HKEY_CURRENT_USER")};
    return HiveFile{hive, location.machineHive(), QStringLiteral("HKEY_LOCAL_MACHINE")};
}

// flock rather than QLockFile: QLockFile takes a lock file of its own making (created
// exclusively, holding a pid, removed at unlock) and breaks one it finds older than its stale
// time, so a copy of the program that holds the lock longer would lose it, and a copy of an
// earlier version locking "user.reg.lock" with flock would not exclude this one. The kernel's
// lock is let go when its holder ends, whatever kills it.
HiveLock::HiveLock(const QString &hivePath)
    : m_fd(sys::open(QFile::encodeName(hivePath + QStringLiteral(".lock")).constData(),
                     O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR))
{
    if (!m_fd.valid())
        return;
    int result;
    do {
        result = sys::flock(m_fd.get(), LOCK_EX);
    } while (result != 0 && errno == EINTR);
    if (result != 0)
        m_fd.reset();
}

HiveLock::~HiveLock() = default;

LoadedHive loadHive(const HiveFile &location, bool locked)
{
    LoadedHive loaded;
    if (location.path.isEmpty())
        return loaded;
    removeLeftovers(location, locked);
    QByteArray bytes;
    bool missing = false;
    FileStamp stamp;
    if (!readWholeFile(location.path, &bytes, &missing, &stamp)) {
        loaded.status = ERROR_CANTREAD;
        return loaded;
    }
    if (missing) {
        loaded.stamp = stamp;
        return loaded;
    }
    if (std::optional<RegistryKey> root = parseHive(bytes, location.rootName)) {
        loaded.root = std::move(*root);
        loaded.stamp = stamp;
        return loaded;
    }
    if (location.hive == Hive::Machine) {
        qWarning("The machine settings file %s could not be read and is ignored.",
                 qUtf8Printable(location.path));
        return loaded;
    }
    if (!locked) {
        // Another copy of the program may be replacing the file right now: look again under
        // the lock before setting anything aside.
        HiveLock lock(location.path);
        if (lock.isLocked())
            return loadHive(location, true);
        loaded.damagedInPlace = true;
        return loaded;
    }
    loaded.damagedInPlace = !setAside(location.path);
    return loaded;
}

} // namespace platform::hive
