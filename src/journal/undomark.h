#pragma once

#include "journal/batchjournal.h"
#include "platform/files/fileresult.h"

#include <QList>

#include <optional>

// Whether the journal holds the undo of `batch`, as `listed` (BatchJournal::batches(), read
// after the undo) shows it. Where the mark is not there, it is tried once more, and what that
// answers is the result; a mark made here is brought into `listed`. A journal that cannot take
// the mark (read-only, full) still lists the batch as not undone, and the next undo comes to it
// again.
platform::FileResult undoRecorded(BatchJournal &journal, const JournalBatch &batch,
                                  QList<JournalBatch> &listed);

// Whether `batch` (loaded) has nothing left to undo: every file of its plan is at its old name
// again, as the same file, and no longer also at the name the batch gave it. So it is after an
// undo whose mark could not be written, or when the files were renamed back by hand. A file
// whose identity the batch could not take proves nothing: its batch is not taken for undone.
bool nothingLeftToUndo(const JournalBatch &batch);

// The newest batch of `listed` to undo, loaded, as BatchJournal::newestToUndo finds it, but
// passing over batches with nothing left to undo, each marked undone where the journal takes the
// mark now; nullopt when none is left.
std::optional<JournalBatch> batchToUndo(BatchJournal &journal, QList<JournalBatch> listed);
