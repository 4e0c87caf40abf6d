#include "journal/undomark.h"

platform::FileResult undoRecorded(BatchJournal &journal, const JournalBatch &batch,
                                  QList<JournalBatch> &listed)
{
    for (JournalBatch &entry : listed) {
        if (entry.path != batch.path || entry.undone)
            continue;
        const platform::FileResult marked = journal.markUndone(batch);
        entry.undone = marked.ok();
        return marked;
    }
    // Marked, or gone from the journal: no later undo meets it.
    return {};
}
