#pragma once

#include "platform/files/wintypes.h"

#include <QStringList>

#include <optional>

namespace platform {

class DirectoryIndex;

// The stored spelling of an absolute, normalized folder path without a trailing separator;
// components that are not there in the given spelling are looked up case-insensitively in
// `index`, from the deepest one that is. nullopt when it leads to no folder.
std::optional<QString> resolveFolder(DirectoryIndex &index, const QString &folder);

// Whether two absolute, normalized folder paths lead to one and the same folder (its device
// and inode, links followed), each resolved as resolveFolder resolves it. False when either
// leads to no folder.
bool sameFolder(const QString &a, const QString &b);

// The single-path lookup: finds the one entry that `path` names, resolving every component
// case-insensitively (an exact spelling wins, otherwise the first case variant). "*" and "?"
// are ordinary characters here, never a pattern. The path is normalized first (pathname.h). A
// path ending in "/", and the root itself, are not found. A symbolic link is found under its
// own name and reported as what it points to (see readFindData): a link to a folder is a folder.
std::optional<FindData> FindFirstFileA(const QString &path);

// The stored name of the entry FindFirstFileA(path) finds (its cFileName), without reading the
// entry's times, size and attributes; nullopt when it finds none.
std::optional<QString> storedName(const QString &path);

// Enumeration by pattern: the last component of `pathPattern` is a wildcard pattern (see
// wildcard.h) matched against the entries of the folder that the rest names (resolved
// case-insensitively like a lookup). A symbolic link counts as what it points to, and one that
// leads nowhere is never listed; neither is any other kind of entry (FIFO, socket, device node)
// or a link to one. Regular files are returned, and also directories when
// `attributes` has FILE_ATTRIBUTE_DIRECTORY, hidden entries when it has FILE_ATTRIBUTE_HIDDEN,
// system entries when it has FILE_ATTRIBUTE_SYSTEM; the read-only and archive bits have no
// effect; "." and ".." are never listed. Names come in file system order, as stored.
QStringList Dir(const QString &pathPattern, quint32 attributes = 0);

// There are no short (8.3) names: the path comes back as given when it exists, nullopt when
// it does not.
std::optional<QString> GetShortPathNameA(const QString &path);

} // namespace platform
