#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

// The text of a batch file, one record a line, fields separated by one blank:
//   varnoke batch journal 1                   first line
//   b <sequence> <start, ISO 8601 UTC> <planned count>
//   f <number> <folder> [d=<device>:<inode>]   a folder, numbered in order, before its first use,
//                                              and which folder it was then, where it was known
//   p <from folder> <from name> <device> <inode> <to folder> <to name>    one per planned file
//   s <index>                                  the planned name was reached
//   s <index> <folder> <name> [r=<replaced>] [i=<device>:<inode>]   i=0:0: not known
//   e ended | e cancelled
//   u <time>                                   undone
//   k <time>                                   kept as it stands
// Folders in "p" and "s" lines are numbers of "f" lines: absolute paths without "." or ".."
// among their names and without a doubled or trailing separator. Names are single names: not
// empty, "." or "..", without "/". Names and folders are the system's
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
