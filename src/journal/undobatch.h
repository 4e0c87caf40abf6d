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
        OldNameTaken, // its old name is taken now: left where it is
        Failed, // the move back failed; `error` tells why
        DeletedPermanently, // "Overwrite existing" deleted this file: it cannot come back
    };

    Result result = Result::Restored;
    QString oldPath; // where the file was before the batch (the deleted file's path for the last)
    QString newPath; // where the batch put it, or where it was found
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
// file the batch put there (device and inode: the new ones after a move to another file system,
// where they were recorded; where the batch could not take an identity, whatever is at the
// recorded name). A file changed or gone since, or whose old name is taken, is left
// where it is and named in the report, as is every file "Overwrite existing" deleted. The batch
// is marked undone in `journal` whatever the outcome, so the next undo takes the batch before.
//
// An interrupted batch is not taken at its records' word, since a kill between a rename and its
// record is normal: every planned file is looked for on disk, at its recorded name, else at its
// planned name, else by its identity in the folders it was to go to; found, it is moved back;
// at its old name, it is fine; anywhere else, it is reported.
UndoReport undoBatch(BatchJournal &journal, const JournalBatch &batch);

// One line on the item for a person: "Left at /a/x.jpg: its old name /a/y.jpg is taken".
QString describe(const UndoItem &item);
