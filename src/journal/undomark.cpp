#include "journal/undomark.h"

#include "platform/files/pathname.h"
#include "platform/files/syscalls.h"

#include <QHash>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

std::optional<platform::FileIdentity> identityAt(const QString &path)
{
    struct stat st = {};
    if (platform::sys::lstat(platform::nativePath(path).constData(), &st) != 0)
        return std::nullopt;
    return platform::FileIdentity{quint64(st.st_dev), quint64(st.st_ino)};
}

} // namespace

platform::FileResult undoRecorded(BatchJournal &journal, const JournalBatch &batch,
                                  const UndoReport &report, QList<JournalBatch> &listed)
{
    // A mark now would hide the files not tried from every later undo.
    if (report.cancelled())
        return {};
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

bool nothingLeftToUndo(const JournalBatch &batch)
{
    // Where each file went: its last record, else its plan.
    QHash<qsizetype, const JournalRecord *> recordOf;
    for (const JournalRecord &record : batch.records)
        recordOf.insert(record.index, &record);
    for (qsizetype i = 0; i < batch.plan.size(); ++i) {
        const JournalStep &step = batch.plan[i];
        if (step.identity.device == 0 && step.identity.inode == 0)
            return false;
        const QString oldPath = platform::joinPath(step.fromFolder, step.fromName);
        // The file the plan took, not one that got its inode number since.
        const std::optional<SeenFile> atOld
            = seeFile(AT_FDCWD, platform::nativePath(oldPath).constData());
        if (!atOld || atOld->identity != step.identity)
            return false;
        if (step.stamp.taken()
            && (step.stamp.born != 0 ? atOld->stamp.born != step.stamp.born
                                     : atOld->stamp.size != step.stamp.size
                        || atOld->stamp.modified != step.stamp.modified))
            return false;
        const JournalRecord *record = recordOf.value(i);
        const QString newPath = record ? platform::joinPath(record->toFolder, record->toName)
                                       : platform::joinPath(step.toFolder, step.toName);
        // Both names on the file: a rename by a link cut short, whose undo removes the new one.
        if (newPath != oldPath && identityAt(newPath) == step.identity)
            return false;
    }
    return true;
}

std::optional<JournalBatch> batchToUndo(BatchJournal &journal, QList<JournalBatch> listed)
{
    for (;;) {
        std::optional<JournalBatch> batch = journal.newestToUndo(listed);
        if (!batch || !nothingLeftToUndo(*batch))
            return batch;
        // The mark spares the next undo this look; where it cannot be written, the look passes
        // over the batch again.
        journal.markUndone(*batch);
        listed.removeIf([&batch](const JournalBatch &entry) { return entry.path == batch->path; });
    }
}

UndoRun undoNewestBatch(BatchJournal &journal, const QList<JournalBatch> &listed,
                        const std::function<bool(const JournalBatch &)> &accept)
{
    UndoRun run;
    run.batch = batchToUndo(journal, listed);
    if (!run.batch || (accept && !accept(*run.batch)))
        return run;
    run.report = undoBatch(journal, *run.batch);
    run.listed = journal.batches();
    run.recorded = undoRecorded(journal, *run.batch, run.report, run.listed);
    run.undone = true;
    return run;
}
