#pragma once

#include <QString>
#include <QtGlobal>

// The small value types that the file, shell and runtime services exchange. They keep the
// shapes the rest of the program was written against: a file time counts 100-nanosecond
// intervals since 1601-01-01 UTC, a system time is a broken-down calendar time, and sizes come
// in two 32-bit halves.
namespace platform {

using HICON = qint32;

constexpr quint32 FILE_ATTRIBUTE_READONLY = 0x1;
constexpr quint32 FILE_ATTRIBUTE_HIDDEN = 0x2;
constexpr quint32 FILE_ATTRIBUTE_SYSTEM = 0x4;
constexpr quint32 FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr quint32 FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr quint32 FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr quint32 FILE_ATTRIBUTE_TEMPORARY = 0x100;
constexpr quint32 FILE_ATTRIBUTE_COMPRESSED = 0x800;

constexpr quint32 INVALID_FILE_SIZE = 0xFFFFFFFFu;
constexpr quint32 INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

struct FileTime
{
    quint64 ticks = 0; // 100 ns since 1601-01-01 00:00:00 UTC
    friend bool operator==(const FileTime &, const FileTime &) = default;
};

struct SystemTime
{
    quint16 wYear = 0;
    quint16 wMonth = 0;
    quint16 wDayOfWeek = 0; // Sunday is 0
    quint16 wDay = 0;
    quint16 wHour = 0;
    quint16 wMinute = 0;
    quint16 wSecond = 0;
    quint16 wMilliseconds = 0;
    friend bool operator==(const SystemTime &, const SystemTime &) = default;
};

// What a lookup of one directory entry reports.
struct FindData
{
    quint32 dwFileAttributes = 0;
    FileTime ftCreationTime;
    FileTime ftLastAccessTime;
    FileTime ftLastWriteTime;
    quint32 nFileSizeHigh = 0;
    quint32 nFileSizeLow = 0;
    QString cFileName; // the name as stored on disk
    QString cAlternateFileName; // always empty: there are no short names
};

} // namespace platform
