#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

// The text of a batch file, one record a line, fields separated by one blank:
//   varnoke batch journal 1                   first line
//   b <sequence> <start, ISO 8601 UTC> <planned count> [<process id>]
//   f <number> <folder> [d=<device>:<inode>]   a folder, numbered in order, before its first use,
//                                              and which folder it was then, where it was known
//   p <from folder> <from name> <device> <inode> <to folder> <to name> [t=<size>:<mtime>:<btime>]
//                                              one per planned file; btime 0: none kept
//   s <index>                                  the planned name was reached
//   s <index> <folder> <name> [r=<replaced>] [i=<device>:<inode>] [a=<btime>:<ctime>]
//                                              i=0:0: not known; a=: the file after its move
//   n <folder>                                 the folder's file system renumbers on rename
//   e ended | e cancelled
//   u <time>                                   undone
//   k <time>                                   kept as it stands
// Folders in "p", "s" and "n" lines are numbers of "f" lines: absolute paths without "." or ".."
// among their names and without a doubled or trailing separator. Names are single names: not
// empty, "." or "..", without "/". Times are nanoseconds since the epoch, a time before it as the
// 64-bit pattern of the negative number. Names and folders are the system's
// bytes with every byte outside "!".."~", and "%", written as %XX (upper-case hex), so a
// field never holds a blank and any byte string comes back exactly.
namespace journalformat {

inline constexpr QByteArrayView kHeader = "varnoke batch journal 1";

void appendEscaped(QByteArray &out, QByteArrayView bytes);
// nullopt when the field holds a "%" not followed by two hex digits, or is empty.
std::optional<QByteArray> unescaped(QByteArrayView field);

void appendNumber(QByteArray &out, quint64 value);
std::optional<quint64> number(QByteArrayView field);

// The fields of a line (without its newline).
QList<QByteArrayView> fields(QByteArrayView line);

} // namespace journalformat
