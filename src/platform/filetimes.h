#pragma once

#include "platform/wintypes.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace platform {

// Conversions between file times, broken-down times and Qt's clock.
FileTime fileTimeFromDateTime(const QDateTime &utc);
QDateTime dateTimeFromFileTime(const FileTime &time); // UTC
FileTime fileTimeFromTimespec(qint64 seconds, qint64 nanoseconds);

// Local time is the offset in force at that date (as `ls -l` shows it).
FileTime FileTimeToLocalFileTime(const FileTime &utc);
FileTime LocalFileTimeToFileTime(const FileTime &local);
SystemTime FileTimeToSystemTime(const FileTime &time);
std::optional<FileTime> SystemTimeToFileTime(const SystemTime &time); // nullopt for an invalid date

// Opening the path for writing and setting the given times, in one call. Absent times keep their
// values. Fails for a missing path, a read-only entry, and for any creation time (no file system
// call sets a birth time); on failure nothing changes.
bool SetFileTime(const QString &path, const std::optional<FileTime> &creation,
                 const std::optional<FileTime> &lastAccess,
                 const std::optional<FileTime> &lastWrite);

} // namespace platform
