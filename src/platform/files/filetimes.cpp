#include "platform/files/filetimes.h"

#include <QDate>
#include <QTime>
#include <QTimeZone>

namespace platform {

namespace {

constexpr qint64 ticksPerSecond = 10'000'000;
constexpr qint64 ticksPerMillisecond = 10'000;
constexpr qint64 ticksPerDay = 86'400 * ticksPerSecond;
// Seconds from 1601-01-01 to 1970-01-01, both UTC.
constexpr qint64 unixEpochSeconds = 11'644'473'600;

const QDate &fileTimeEpoch()
{
    static const QDate epoch(1601, 1, 1);
    return epoch;
}

// Milliseconds since 1970 of a file time, floored.
qint64 unixMsecs(const FileTime &time)
{
    return qint64(time.ticks / ticksPerMillisecond) - unixEpochSeconds * 1000;
}

FileTime fromUnixMsecs(qint64 msecs)
{
    const qint64 ms = msecs + unixEpochSeconds * 1000;
    return FileTime{ms <= 0 ? 0 : quint64(ms) * ticksPerMillisecond};
}

// Moves a file time by whole seconds without losing its sub-millisecond ticks.
FileTime shifted(const FileTime &time, qint64 seconds)
{
    const qint64 delta = seconds * ticksPerSecond;
    if (delta < 0 && quint64(-delta) > time.ticks)
        return FileTime{0};
    return FileTime{time.ticks + quint64(delta)};
}

} // namespace

timespec timespecFromFileTime(const FileTime &time)
{
    timespec ts;
    ts.tv_sec = time_t(qint64(time.ticks / ticksPerSecond) - unixEpochSeconds);
    ts.tv_nsec = long((time.ticks % ticksPerSecond) * 100);
    return ts;
}

FileTime fileTimeFromDateTime(const QDateTime &utc)
{
    if (!utc.isValid())
        return FileTime{0};
    return fromUnixMsecs(utc.toMSecsSinceEpoch());
}

QDateTime dateTimeFromFileTime(const FileTime &time)
{
    // Qt 6.5 names UTC as a time zone and deprecates Qt::UTC for it; 6.4 has only Qt::UTC.
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    return QDateTime::fromMSecsSinceEpoch(unixMsecs(time), QTimeZone::UTC);
#else
    return QDateTime::fromMSecsSinceEpoch(unixMsecs(time), Qt::UTC);
#endif
}

FileTime fileTimeFromTimespec(qint64 seconds, qint64 nanoseconds)
{
    const qint64 ticks = (seconds + unixEpochSeconds) * ticksPerSecond + nanoseconds / 100;
    return FileTime{ticks <= 0 ? 0 : quint64(ticks)};
}

FileTime FileTimeToLocalFileTime(const FileTime &utc)
{
    // Qt's local time follows the C library, so a changed TZ takes effect after tzset().
    const int offset = dateTimeFromFileTime(utc).toLocalTime().offsetFromUtc();
    return shifted(utc, offset);
}

FileTime LocalFileTimeToFileTime(const FileTime &local)
{
    // The wall-clock reading taken as local time at that date. In the hour skipped by a
    // daylight-saving change Qt moves forward; in the repeated hour it takes one of the two.
    const QDateTime wall = dateTimeFromFileTime(local);
    const QDateTime asLocal(wall.date(), wall.time()); // local time
    const int offset = asLocal.isValid() ? asLocal.offsetFromUtc() : 0;
    return shifted(local, -qint64(offset));
}

SystemTime FileTimeToSystemTime(const FileTime &time)
{
    const qint64 days = qint64(time.ticks / ticksPerDay);
    const qint64 rest = qint64(time.ticks % ticksPerDay);
    const QDate date = fileTimeEpoch().addDays(days);
    SystemTime st;
    st.wYear = quint16(date.year());
    st.wMonth = quint16(date.month());
    st.wDay = quint16(date.day());
    st.wDayOfWeek = quint16(date.dayOfWeek() % 7); // Qt counts Monday 1 .. Sunday 7
    st.wHour = quint16(rest / (3600 * ticksPerSecond));
    st.wMinute = quint16(rest / (60 * ticksPerSecond) % 60);
    st.wSecond = quint16(rest / ticksPerSecond % 60);
    st.wMilliseconds = quint16(rest / ticksPerMillisecond % 1000);
    return st;
}

std::optional<FileTime> SystemTimeToFileTime(const SystemTime &time)
{
    // The day of the week is ignored, as it is on Windows.
    if (time.wYear < 1601 || time.wYear > 30827
        || !QDate::isValid(time.wYear, time.wMonth, time.wDay) || time.wHour > 23
        || time.wMinute > 59 || time.wSecond > 59 || time.wMilliseconds > 999)
        return std::nullopt;
    const qint64 days = fileTimeEpoch().daysTo(QDate(time.wYear, time.wMonth, time.wDay));
    const qint64 ms
        = ((time.wHour * 60 + time.wMinute) * 60 + time.wSecond) * 1000 + time.wMilliseconds;
    return FileTime{quint64(days) * ticksPerDay + quint64(ms) * ticksPerMillisecond};
}

} // namespace platform
