#pragma once

#include "platform/files/wintypes.h"

#include <QDateTime>
#include <QString>

#include <ctime>
#include <optional>

namespace platform {

// Conversions between file times, broken-down times and Qt's clock.
FileTime fileTimeFromDateTime(const QDateTime &utc);
QDateTime dateTimeFromFileTime(const FileTime &time); // UTC
FileTime fileTimeFromTimespec(qint64 seconds, qint64 nanoseconds);
timespec timespecFromFileTime(const FileTime &time);

// Local time is the offset in force at that date (as `ls -l` shows it).
FileTime FileTimeToLocalFileTime(const FileTime &utc);
FileTime LocalFileTimeToFileTime(const FileTime &local);
SystemTime FileTimeToSystemTime(const FileTime &time);
std::optional<FileTime> SystemTimeToFileTime(const SystemTime &time); // nullopt for an invalid date

} // namespace platform
