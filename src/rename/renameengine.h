#pragma once

#include "rename/renameoptions.h"
#include "rename/renameoutcome.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace platform {
class DirectoryIndex;
struct FileIdentity;
} // namespace platform
class DiskFolders;
class FolderAccess;

// Renames files to the names of a numbered series (stub, padded number, the file's own
// extension), settling a taken name by the duplicate policy and optionally moving the file into
// another folder in the same step. One engine serves one batch: beginBatch names the files the
// batch is about to rename, then renameFile runs once per file with the running number.
//
// Every failing step is abandoned on its own and the next one runs; nothing is shown, no
// exception reaches the caller, and the step's outcome tells what happened: memory that ran out
// as the refusal ENOMEM, and any other failure that no step expects as Unexpected, logged. Nothing
// is ever replaced: the move fails rather than overwrite, and under "Overwrite existing" only a
// file outside the batch is deleted. No folder is created.
//
// A batch of N files costs O(N) file system work under every policy: names are looked up in the
// folder index, and the scan of "Find highest free number" is read once and then kept current
// by the engine's own changes for as long as nobody else changes the folder. Each file is one
// step: the folders are checked against the disk once at its start (a change by anyone else
// between two files is seen), and the move follows. From beginBatch until the batch's last file
// is done the engine keeps its folders open, so that these checks and the moves go through the
// folders themselves; after it, nothing stays open.
//
// Used on the GUI thread only.
class RenameEngine
{
public:
    // Looks names up in `index` and keeps it current with the batch's own changes.
    explicit RenameEngine(platform::DirectoryIndex &index);
    // Works on `folders` in place of the disk, for a caller that stands between the engine and
    // the disk (a test's folders that fail on purpose). `folders` outlives the engine.
    explicit RenameEngine(FolderAccess &folders);
    ~RenameEngine();
    RenameEngine(const RenameEngine &) = delete;
    RenameEngine &operator=(const RenameEngine &) = delete;

    // Starts a batch of `fileNames` (bare names) in `sourceFolder`, taking each file's identity
    // now. Until its last file is done, "Overwrite existing" deletes none of these files, under
    // whatever name another program gives them meanwhile, nor any file the batch has produced;
    // then the engine forgets them (a file renamed after that is a batch of its own). Where a
    // file's identity cannot be taken (it went since it was chosen), any file may be it, and the
    // batch replaces none.
    void beginBatch(const QString &sourceFolder, const QStringList &fileNames);
    // The same with the files' identities taken already, one for each name ({0, 0} where it
    // could not be taken), for a caller that took them before for its own use.
    void beginBatch(const QString &sourceFolder, const QStringList &fileNames,
                    const QList<platform::FileIdentity> &identities);

    // Renames `fileName` of `sourceFolder` to the name of number `plNumber` in the target folder
    // (the source folder unless moving). On return `plNumber` is the number for the next file:
    // raised by a collision search, then advanced by the increment, also when the rename failed.
    // When the new name is the file's own name (letter case aside) nothing happens and the
    // number stays. Returns what happened to the file: true as a bool when it was renamed or
    // moved.
    RenameOutcome renameFile(const RenameSettings &settings, const QString &sourceFolder,
                             const QString &fileName, qint32 &plNumber);

    // Ends the batch before its last file (a batch cancelled): the folders it kept open are let
    // go, and what it kept for "Overwrite existing" with them.
    void endBatch();

    // What a batch of `fileNames` in `sourceFolder` with these settings would do, file by file,
    // as beginBatch and renameFile for each name in turn (numbered from `firstNumber`) would
    // do it now, worked out on a snapshot of the folders: nothing on disk changes.
    static QList<RenameOutcome> plan(const RenameSettings &settings, const QString &sourceFolder,
                                     const QStringList &fileNames, qint32 firstNumber);

    // The folder a batch with these settings puts its files in, as its outcomes name it (the
    // stored spelling); empty where the text names no folder.
    static QString targetFolder(const RenameSettings &settings, const QString &sourceFolder);

private:
    struct Private;
    std::unique_ptr<DiskFolders> m_disk;
    std::unique_ptr<Private> d;
};
