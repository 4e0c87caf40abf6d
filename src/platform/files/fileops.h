#pragma once

#include "platform/files/fileresult.h"
#include "platform/files/lasterror.h"

#include <QHashFunctions>
#include <QString>

namespace platform {

class DirectoryIndex;

// Moves or renames a file (or renames a folder within its file system) in one operation,
// never replacing anything: fails when the destination exists, counting a case variant of it
// as existing unless that variant is the source itself. Fails when the destination's folder
// does not exist; no folder is created. Within one file system the move is
// renameat2(RENAME_NOREPLACE), or link + unlink where the file system lacks it. Across file
// systems a file is copied to an unnamed file or a temporary name in the target folder with its
// mode, times and extended attributes (each where the file system takes it), synced, published
// without replacing, and only then is the source removed, if it is still the file that was
// copied (device, inode, size, change and modification time); when it changed or cannot be
// removed, the copy goes again and the move fails. On any failure the source stays as it was.
// Where a file system refuses the no-replace rename and hard links, the new name is taken by an
// exclusive create first and the rename then replaces that empty placeholder. Temporary names
// left in a folder by a process that has ended are cleared the first time this process moves a
// file into or out of that folder.
bool MoveFileA(const QString &existing, const QString &newName);

// The identity of a directory entry as taken by lstat: a link at the end is not followed.
struct FileIdentity
{
    quint64 device = 0;
    quint64 inode = 0;
    friend bool operator==(const FileIdentity &, const FileIdentity &) = default;
};

inline size_t qHash(const FileIdentity &identity, size_t seed = 0)
{
    return qHashMulti(seed, identity.device, identity.inode);
}

// Moves or renames a file onto `newName`, replacing the entry there, which must still be the
// file `replaced` (its identity as taken when the caller decided to replace it). The replaced
// file goes only at the moment the moved file takes its name: within one file system by one
// rename onto the name; across file systems once a complete, synced copy waits under a
// temporary name in the target folder. Until then it stays exactly as it was, and it stays
// whenever the move fails before that moment. Fails without touching anything when the entry
// at the name is gone or is another file, is read-only (as DeleteFileA refuses it) or a folder,
// is the source itself, or when another spelling of the name than it is taken; otherwise as
// MoveFileA fails.
bool MoveFileReplacing(const QString &existing, const QString &newName, FileIdentity replaced);

// An entry named by its folder (an absolute path; "/" for the root) and its name (one name: no
// "/", not "." or "..").
struct EntryName
{
    QString folder;
    QString name;
};

// Where a move across file systems stands when it tells its observer: the complete copy is
// synced but unnamed or under its temporary name, or it is published under the new name and the
// source is about to be checked and removed.
enum class CrossMoveStage { Copied, Published };

// Hears of each stage of a move across file systems as it is reached, on the thread of the
// move, and may act there as another program might (change the source, fill the disk).
class CrossMoveObserver
{
public:
    virtual ~CrossMoveObserver() = default;
    virtual void reached(CrossMoveStage stage, const QString &source) = 0;

protected:
    CrossMoveObserver() = default;
    CrossMoveObserver(const CrossMoveObserver &) = default;
    CrossMoveObserver &operator=(const CrossMoveObserver &) = default;
};

// The one move behind MoveFileA and MoveFileReplacing, for callers that hold the two ends apart
// and have an index of their own: without `replaced` as MoveFileA, with it as MoveFileReplacing.
// A move across file systems tells `observer`, where given, of its stages. Fails with EINVAL
// when an end is no entry name.
FileResult moveEntry(DirectoryIndex &index, const EntryName &from, const EntryName &to,
                     const FileIdentity *replaced = nullptr, CrossMoveObserver *observer = nullptr);

// A rename that never replaces, by the safest means the file system offers: renameat2 with
// RENAME_NOREPLACE; where the file system takes no flags, a hard link and the removal of the
// old name; where it has no hard links either, an exclusive create of the new name that the
// rename then replaces. `folder` tells that the entry is a folder (no hard link then). Names
// are relative to the folder descriptors, as for renameat; nothing is resolved or indexed.
// `way`, where given, is set to the way taken, as far as it went.
enum class RenameWay { Renamed, Linked, Placeholder };
FileResult renameWithoutReplacing(int fromDir, const char *from, int toDir, const char *to,
                                  bool folder, RenameWay *way = nullptr);

// Renames the damaged file `name` aside as "<name>.damaged", or "<name>.N.damaged" where that is
// taken, never over an earlier one; `aside`, where given, is set to the name it got.
FileResult setAsideDamaged(int dir, const QByteArray &name, QByteArray *aside = nullptr);

// Writes all of `bytes` at the descriptor's position, going on after an interrupted write.
FileResult writeAll(int fd, QByteArrayView bytes);

// Whether the process `pid` has ended: it is a real process id and no process of it lives.
bool processGone(qint64 pid);

// Deletes a file. Fails for a read-only file, a folder, or a missing path.
bool DeleteFileA(const QString &path);

} // namespace platform
