#pragma once

#include "journal/batchjournal.h"

#include <QList>
#include <QString>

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

    bool complete() const { return left == 0; }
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
// as is every file "Overwrite existing" deleted. The batch is marked undone in `journal` whatever
// the outcome, so the next undo takes the batch before.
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
// folders is settled too (settleLeftovers).
UndoReport undoBatch(BatchJournal &journal, const JournalBatch &batch);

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
