#pragma once

#include "platform/files/fd.h"
#include "platform/files/fileresult.h"
#include "platform/hive/hivelocation.h"
#include "platform/hive/keytree.h"
#include "platform/hive/regtypes.h"

#include <QString>

#include <sys/types.h>
#include <time.h>

// The hive files on disk: reading one into a key tree, replacing one whole and atomically under
// an advisory lock, setting a damaged one aside, and clearing what killed processes left.
//
// Every change is made under an advisory lock (flock on "user.reg.lock"): the file is read
// again, changed, and replaced whole and atomically (temporary file, fsync, rename), so two
// running copies of the program never lose each other's values. The temporary file has no name
// while it is written where the file system allows (O_TMPFILE), and is named
// "user.reg.tmp.<pid>.<6 letters or digits>" just before the rename; the first use of the hive
// in a process removes, under the lock, such files whose process has ended, and those named
// "user.reg.tmp.<6 letters or digits>" without a pid by earlier versions. A file that cannot be
// parsed is renamed to "user.reg.damaged" (or "user.reg.N.damaged" when that exists) and the
// store starts empty; when it cannot be set aside it is left alone and reported as damaged in
// place, so it is never overwritten. A damaged machine hive reads as empty.
namespace platform::hive {

enum class Hive { User, Machine };

// One hive's file and the name of its root in the file.
struct HiveFile
{
    Hive hive = Hive::User;
    QString path; // empty: there is none
    QString rootName;
};

// The file of that hive where location says the hives are; the machine hive is looked for now.
HiveFile hiveFile(Hive hive, const HiveLocation &location);

// An exclusive advisory lock on the hive's lock file, held for the lifetime of the object. The
// kernel lets it go when the process ends, so a crash never leaves the hive locked.
class HiveLock
{
public:
    explicit HiveLock(const QString &hivePath);
    ~HiveLock();
    HiveLock(const HiveLock &) = delete;
    HiveLock &operator=(const HiveLock &) = delete;

    bool isLocked() const { return m_fd.valid(); }

private:
    Fd m_fd;
};

// What tells one state of a hive's file from another without reading it: device, inode, size,
// and modification and change times to the nanosecond, or that there is no file.
struct FileStamp
{
    bool known = false; // false: nothing to compare with
    bool present = false; // there is a file (else the path names nothing)
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified = {};
    timespec changed = {};

    // Whether both are known and name the same state of the file.
    bool sameAs(const FileStamp &other) const;
};

// The stamp of the file at path now, by one stat: not known when it cannot be looked at (other
// than by being missing).
FileStamp stampOf(const QString &path);

struct LoadedHive
{
    RegistryKey root;
    // The state of the file the tree was read from, known only when the tree stands for that state
    // alone: the file was read whole and parsed (or was missing), and changed before the clock's
    // present tick, so that any later change gives it another stamp.
    FileStamp stamp;
    LSTATUS status = ERROR_SUCCESS; // ERROR_CANTREAD when the file is there but cannot be read
    bool damagedInPlace = false; // unreadable and still there: it must not be overwritten
};

// The hive's tree as the file holds it now: empty when there is no file. A user hive that
// cannot be parsed is set aside (looked at again under the lock first, when locked is false:
// the caller does not hold it). The first load of a user hive in the process clears leftovers.
LoadedHive loadHive(const HiveFile &file, bool locked);

// Makes the folder of the hive at path when it is missing (the folder itself private to the
// user, mode 0700; the folders above it as the user's umask has them).
FileResult ensureFolder(const QString &path);

// Replaces the file whole: a reader sees the old content or the new, never a mixture, and a
// crash leaves one of the two. The new file has mode 0600. written, when given, receives the
// stamp of the new file as it took the name (not known when that cannot be told).
FileResult replaceFile(const QString &path, const QByteArray &data, FileStamp *written = nullptr);

} // namespace platform::hive
