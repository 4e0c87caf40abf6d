#pragma once

#include "journal/batchjournal.h"
#include "journal/undobatch.h"
#include "platform/files/fileresult.h"

#include <QList>

#include <functional>
#include <optional>

// Whether the journal holds the undo of `batch`, which did `report`, as `listed`
// (BatchJournal::batches(), read after the undo) shows it. Where the mark is not there, it is
// tried once more, and what that answers is the result; a mark made here is brought into
// `listed`. A journal that cannot take the mark (read-only, full) still lists the batch as not
// undone, and the next undo comes to it again. An undo cancelled before its last file is no
// undo to hold: the batch stays unmarked, so that the next undo finishes it, and the answer is
// success.
platform::FileResult undoRecorded(BatchJournal &journal, const JournalBatch &batch,
                                  const UndoReport &report, QList<JournalBatch> &listed);

// Whether `batch` (loaded) has nothing left to undo: every file of its plan is at its old name
// again, as the same file, and no longer also at the name the batch gave it. So it is after an
// undo whose mark could not be written, or when the files were renamed back by hand. A file
// whose identity the batch could not take proves nothing: its batch is not taken for undone.
bool nothingLeftToUndo(const JournalBatch &batch);

// The newest batch of `listed` to undo, loaded, as BatchJournal::newestToUndo finds it, but
// passing over batches with nothing left to undo, each marked undone where the journal takes the
// mark now; nullopt when none is left.
std::optional<JournalBatch> batchToUndo(BatchJournal &journal, QList<JournalBatch> listed);

// One undo of the newest batch, as the window's Undo Last Batch, --undo and the Undo of a
// desktop notification each ask for it.
struct UndoRun
{
    std::optional<JournalBatch> batch; // the batch batchToUndo picked; nullopt when none is left
    bool undone = false; // false when none was left, or the one picked was not to be undone
    UndoReport report;
    platform::FileResult recorded; // as undoRecorded answers
    QList<JournalBatch> listed; // the journal's batches after the undo, its mark in; else empty
};

// Undoes the batch batchToUndo picks from `listed` (undoBatch) and sees its mark in the journal
// (undoRecorded). Where `accept` is given and answers false for the batch picked, nothing is
// touched: `batch` then tells which one it was.
UndoRun undoNewestBatch(BatchJournal &journal, const QList<JournalBatch> &listed,
                        const std::function<bool(const JournalBatch &)> &accept = {});
