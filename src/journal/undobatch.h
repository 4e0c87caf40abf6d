#pragma once

#include "journal/batchjournal.h"
#include "platform/files/directoryindex.h"

#include <QList>
#include <QString>

#include <memory>

// What the undo of a batch did with one of its files.
struct UndoItem
{
    enum class Result {
        Restored, // moved back to its old name and folder
        AlreadyBack, // it was at its old name already
        Changed, // another file has its name now, or the file there changed: left alone
        Gone, // nothing with its name or identity is there any more
        Unidentified, // the batch could not record which file it was: nothing is moved for it
        CopyDiffers, // a move cut short left the file and a copy that is not the same: both kept
        // A folder of the step is not the one the batch used (a link now, or another folder
        // under its path): nothing in it is touched. `lookedIn` names it, `error` says why.
        FolderChanged,
        OldNameTaken, // its old name is taken now: left where it is
        Failed, // the move back failed; `error` tells why
        DeletedPermanently, // "Overwrite existing" deleted this file: it cannot come back
    };

    Result result = Result::Restored;
    QString oldPath; // where the file was before the batch (the deleted file's path for the last)
    QString newPath; // where the batch put it, or where it was found
    // Where the file was looked for, when it was not found at a name: the folder it was to go to.
    QString lookedIn;
    // For Changed: a birth time proved the file at the name another one (else an edit of the
    // file since cannot be told from another file).
    bool proved = false;
    platform::FileResult error;

    // Restored, or back already.
    bool isBack() const { return result == Result::Restored || result == Result::AlreadyBack; }
};

struct UndoReport
{
    QList<UndoItem> items; // one per file the batch renamed, newest first; then the deleted ones
    qsizetype restored = 0; // moved back now
    qsizetype left = 0; // not back, deleted ones included
    // Files an undo cancelled before its last file did not look at: they stay where the batch
    // put them, and the batch is not marked undone, so that the next undo takes it again.
    qsizetype untried = 0;

    bool cancelled() const { return untried > 0; }
    bool complete() const { return left == 0 && untried == 0; }
};

// Moves the files of `batch` (loaded) back to their old names and folders, newest step first,
// never replacing anything, and only where the file at the name the batch gave it is still the
// file the batch put there: its device and inode (the new ones after a move that copied it),
// and what tells a number the file system gave again apart, its birth time where the file
// system keeps one, else its size, modification time and the change time its move left. So a
// file edited since goes back where the birth time proves it the same, and stays where nothing
// can. In a folder whose file system renumbers files on rename (sshfs), the name the batch gave,
// the size and the modification time tell the file; where the batch could not take an identity,
// the name its record gives and the size and time. A file changed or gone since, or whose old
// name is taken, is left where it is and named in the report,
// as is every file "Overwrite existing" deleted. Once every file was looked at, the batch is
// marked undone in `journal` whatever the outcome, so the next undo takes the batch before.
//
// Every folder a file is moved out of or into is opened without following a symbolic link and
// must be the folder the batch recorded (a folder whose path leads through a link is accepted
// only where its recorded identity proves it the same folder); a file goes back only into the
// folder it came from.
//
// An interrupted batch is not taken at its records' word, since a kill between a rename and its
// record is normal: every planned file is looked for on disk, at its recorded name, else at its
// planned name, else by its identity in the folders it was to go to; found, it is moved back;
// at its old name, it is fine; anywhere else, it is reported. What its process left in those
// folders is settled first (settleLeftovers), so that an undo cancelled at any file leaves none.
//
// The undo goes one file at a time, so that a window can show its progress and stop it between
// two files. Cancelled, it leaves the files moved back so far where they are, and the batch
// stays to be undone: the next undo takes the same batch, finds those files at their old names
// (back already) and goes on with the rest. The moves go through `index`, which they keep
// current, as the rename engine's do.
class UndoSteps
{
public:
    // Prepares the undo of `batch` (loaded, copied here): settles an interrupted batch's
    // leftovers, checks each of its folders and puts its files in the order of the undo. Nothing
    // else is touched before the first next().
    UndoSteps(BatchJournal &journal, const JournalBatch &batch, platform::DirectoryIndex &index);
    ~UndoSteps();
    UndoSteps(const UndoSteps &) = delete;
    UndoSteps &operator=(const UndoSteps &) = delete;

    qsizetype total() const; // the files to look at (the report's items, deleted ones aside)
    qsizetype done() const; // those looked at so far
    bool atEnd() const;
    // Looks at the next file and moves it back where it may go; nothing at the end.
    void next();
    // Ends the undo and tells what it did. At the end, the files "Overwrite existing" deleted
    // are added to the report and the batch is marked undone; before it, nothing is marked, and
    // `untried` counts the files not looked at. A second call answers the same.
    UndoReport finish();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// The undo of `batch` in one call, through the program's folder index unless another is given.
UndoReport undoBatch(BatchJournal &journal, const JournalBatch &batch,
                     platform::DirectoryIndex &index = platform::programIndex());

// What a killed batch's process left in the folders of `batch` (loaded), told by the process id
// its journal recorded, never by a name alone: a copy it had not published is removed, and a
// file caught between the two steps of a change of letter case gets its old name back where it
// is the plan's file (by identity) and that name is free. Returns the files put back.
qsizetype settleLeftovers(const JournalBatch &batch);

// How many of the files of `batch` (loaded) are no longer at their old names as the files the
// plan took: what an interrupted batch renamed before it stopped, whatever it recorded.
qsizetype renamedSoFar(const JournalBatch &batch);

// One line on the item for a person: "Left at /a/x.jpg: its old name /a/y.jpg is taken".
QString describe(const UndoItem &item);

// One line on what a cancelled undo left untried, for a person; empty when it was not cancelled.
QString describeUntried(const UndoReport &report);
