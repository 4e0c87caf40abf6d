#pragma once

#include "platform/hive/keytree.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The text of a hive file and the key tree it holds, each made from the other; no file is read
// or written here.
//
//     Windows Registry Editor Version 5.00
//
//     [HKEY_CURRENT_USER\Software\Varnoke Project\Varnoke\Settings]
//     "CurrentDir"="/home/me/Pictures"
//     @="the unnamed value"
//     "Count"=dword:0000000f
//     "Blob"=hex:01,02,ff
//
// UTF-8; "\\" and "\"" are the only escapes in quoted text; a text holding a line break or a NUL
// is written as hex(1): (UTF-16LE with its terminator); other types as hex(n):. Blank lines and
// lines starting with ";" are ignored; long hex data may continue on the next line after a "\".
// Two other forms are read as well, and written in the one above: the file in UTF-16LE behind a
// byte-order mark, and the older export whose first line is "REGEDIT4" and whose texts are 8-bit
// (UTF-8 where the file is valid UTF-8, else the Western code page, windows-1252). A key lies at
// most maximumDepth levels below its root: a text nested deeper does not parse.
namespace platform::hive {

// The first line of every file written.
QString headerLine();

// The tree the file's bytes hold below the root named rootName ("HKEY_CURRENT_USER"); an empty
// file is an empty tree. Nothing when the text cannot be parsed: a file cut short, not UTF-8,
// without the first line, a value before any key, another root, a deletion line, too deep.
// A value named twice keeps the later line's data.
std::optional<RegistryKey> parseHive(const QByteArray &bytes, const QString &rootName);

// The file's bytes for the tree: every key in case-insensitive name order, each below its
// parent, its values in the order they were created; the root's own line only when it holds
// values.
QByteArray serializeHive(const RegistryKey &root, const QString &rootName);

} // namespace platform::hive
