#pragma once

#include "platform/files/wintypes.h"

#include <QString>

namespace platform {

constexpr quint32 SHGFI_ICON = 0x100;
constexpr quint32 SHGFI_DISPLAYNAME = 0x200;
constexpr quint32 SHGFI_TYPENAME = 0x400;

// The type text of a folder.
inline constexpr QStringView kFolderTypeName = u"File Folder";

struct SHFileInfo
{
    HICON hIcon = 0;
    QString szDisplayName;
    QString szTypeName;
};

// The shell's view of a path: the display name as a file manager shows it, the type text
// (kFolderTypeName for a folder, the MIME type's description matched by name for a file, empty
// for an unknown type) and a large icon. The icon handle is owned by the caller and released
// with DestroyIcon. Returns false when the path does not exist (the record stays empty).
bool SHGetFileInfoA(const QString &path, quint32 fileAttributes, SHFileInfo *info, quint32 flags);

// Releases an icon handle; false for 0 or a handle that is not live.
bool DestroyIcon(HICON icon);

// The icon theme name behind a live handle (empty for a dead one); the widget side turns it into
// a QIcon with QIcon::fromTheme.
QString iconThemeName(HICON icon);

// How many icon handles are live; lets tests check that every icon handed out is released.
int liveIconCount();

} // namespace platform
