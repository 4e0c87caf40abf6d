#include "platform/shell/shellinfo.h"

#include "platform/files/pathname.h"

#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>

#include <sys/stat.h>

namespace platform {

namespace {

// Live icon handles and the theme names behind them. Handles are never reused within a run,
// so a stale handle can be told from a live one.
struct IconTable
{
    QHash<HICON, QString> live;
    HICON next = 1;
};

IconTable &icons()
{
    static IconTable table;
    return table;
}

HICON newIcon(const QString &themeName)
{
    IconTable &table = icons();
    const HICON handle = table.next++;
    table.live.insert(handle, themeName);
    return handle;
}

} // namespace

bool SHGetFileInfoA(const QString &path, quint32 fileAttributes, SHFileInfo *info, quint32 flags)
{
    Q_UNUSED(fileAttributes);
    *info = SHFileInfo();

    // A link is typed as what it points to (a link to a folder is a folder); one that leads
    // nowhere still exists, and is typed by its name.
    struct stat st;
    const QByteArray native = nativePath(path);
    if (path.isEmpty()
        || (::stat(native.constData(), &st) != 0 && ::lstat(native.constData(), &st) != 0))
        return false;

    const bool isFolder = S_ISDIR(st.st_mode);
    const QFileInfo fileInfo(path);

    if (flags & SHGFI_DISPLAYNAME) {
        const QString name = fileInfo.fileName();
        info->szDisplayName = name.isEmpty() ? path : name;
    }

    QMimeType mime;
    if (!isFolder && (flags & (SHGFI_TYPENAME | SHGFI_ICON))) {
        static const QMimeDatabase database;
        // Typed by name, as a file manager types a file it has not opened.
        mime = database.mimeTypeForFile(fileInfo, QMimeDatabase::MatchExtension);
    }

    if (flags & SHGFI_TYPENAME) {
        // Start-up tells a folder from a file by exactly this text.
        if (isFolder)
            info->szTypeName = kFolderTypeName.toString();
        else if (mime.isValid() && !mime.isDefault())
            info->szTypeName = mime.comment();
    }

    if (flags & SHGFI_ICON) {
        QString themeName;
        if (isFolder)
            themeName = QStringLiteral("folder");
        else if (mime.isValid() && !mime.isDefault())
            themeName = mime.iconName();
        else
            themeName = QStringLiteral("text-x-generic");
        info->hIcon = newIcon(themeName);
    }
    return true;
}

bool DestroyIcon(HICON icon)
{
    return icon != 0 && icons().live.remove(icon) > 0;
}

QString iconThemeName(HICON icon)
{
    return icons().live.value(icon);
}

int liveIconCount()
{
    return int(icons().live.size());
}

} // namespace platform
