#pragma once

#include "journal/batchjournal.h"
#include "platform/files/fileresult.h"

#include <QList>

// Whether the journal holds the undo of `batch`, as `listed` (BatchJournal::batches(), read
// after the undo) shows it. Where the mark is not there, it is tried once more, and what that
// answers is the result; a mark made here is brought into `listed`. A journal that cannot take
// the mark (read-only, full) still lists the batch as not undone, and the next undo comes to it
// again.
platform::FileResult undoRecorded(BatchJournal &journal, const JournalBatch &batch,
                                  QList<JournalBatch> &listed);
