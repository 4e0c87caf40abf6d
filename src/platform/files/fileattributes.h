#pragma once

#include "platform/files/wintypes.h"

#include <QString>

#include <optional>

namespace platform {

// Reads everything a lookup reports about the entry at `path`, with `storedName` as its
// cFileName. A symbolic link is reported with the type and size of what it points to (a link to
// a folder is a folder) and its own mode, times and attributes; a link that leads nowhere as
// the link itself. The attribute word: 0x10 for a directory, 0x20 for every regular file, 0x1
// when no write permission bit is set, 0x2 and 0x4 from the hex text in the user.DOSATTRIB
// extended attribute ("0x2") and, without that attribute, 0x2 for a name that begins with ".";
// 0x80 when no other bit is set. Sizes in two halves. The creation time is
// the birth time where the file system keeps one, else the modification time.
std::optional<FindData> readFindData(const QString &path, const QString &storedName);

// Only the hidden and system bits of the entry at `native` (not followed) named `name`: what an
// enumeration needs to filter, without a full stat.
quint32 hiddenAndSystemBits(const QByteArray &native, const QString &name);

// The hidden and system bits that the entry's user.DOSATTRIB attribute holds (not followed);
// nullopt when it holds none, where the name alone decides (see hiddenAndSystemBits).
std::optional<quint32> storedHiddenAndSystemBits(const QByteArray &native);

// The hidden bit that a name alone gives: one beginning with ".".
quint32 hiddenByName(const QString &name);

// The attribute word of `path`, or INVALID_FILE_ATTRIBUTES when it does not exist.
quint32 GetFileAttributesA(const QString &path);

// Sets the read-only, hidden and system bits; the others are ignored (directory, archive and
// normal are derived). All or nothing: where the file system refuses the extended attribute,
// the call fails and neither the mode nor the attribute changes. Setting read-only clears every
// write bit; clearing it gives the owner write again.
bool SetFileAttributesA(const QString &path, quint32 attributes);

// The size on disk in two halves: the logical size, or st_blocks * 512 for a sparse file; for a
// symbolic link, that of what it points to.
// On failure the low half is INVALID_FILE_SIZE and the high half 0.
quint32 GetCompressedFileSizeA(const QString &path, quint32 *high);

// Opening the path for writing and setting the given times, in one call. Absent times keep their
// values. Fails for a missing path, a read-only entry, and for any creation time (no file system
// call sets a birth time); on failure nothing changes.
bool SetFileTime(const QString &path, const std::optional<FileTime> &creation,
                 const std::optional<FileTime> &lastAccess,
                 const std::optional<FileTime> &lastWrite);

} // namespace platform
