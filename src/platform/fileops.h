#pragma once

#include <QString>

namespace platform {

// Moves or renames a file (or renames a folder within its file system) in one operation,
// never replacing anything: fails when the destination exists, counting a case variant of it
// as existing unless that variant is the source itself. Fails when the destination's folder
// does not exist; no folder is created. Within one file system the move is
// renameat2(RENAME_NOREPLACE), or link + unlink where the file system lacks it. Across file
// systems a file is copied to a temporary name in the target folder with its mode, times and
// extended attributes, synced, published without replacing, and only then is the source
// removed; on any failure the temporary copy goes and the source stays as it was.
bool MoveFileA(const QString &existing, const QString &newName);

// Deletes a file. Fails for a read-only file, a folder, or a missing path.
bool DeleteFileA(const QString &path);

// The errno of the last failing call of these services on this thread (0 after a success).
int GetLastError();
void SetLastError(int error);

} // namespace platform
