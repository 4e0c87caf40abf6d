#include "journal/undocommand.h"

#include "journal/batchjournal.h"
#include "journal/undobatch.h"

#include <QTextStream>

int runUndoCommand(QTextStream &out, QTextStream &err)
{
    return runUndoCommand(out, err, BatchJournal::defaultDirectory());
}

int runUndoCommand(QTextStream &out, QTextStream &err, const QString &directory)
{
    BatchJournal journal(directory);
    const std::optional<JournalBatch> batch = journal.newestToUndo();
    if (!batch) {
        err << "Nothing to undo: no batch in " << directory << " is left to undo.\n";
        err.flush();
        return 2;
    }
    const UndoReport report = undoBatch(journal, *batch);
    for (const UndoItem &item : report.items) {
        if (!item.isBack())
            err << describe(item) << '\n';
    }
    err.flush();
    const QString when = batch->started.toString(Qt::ISODate);
    if (report.complete()) {
        out << "Undid the batch of " << when << ": " << report.restored
            << (report.restored == 1 ? " file" : " files") << " restored.\n";
    } else {
        out << "Undid the batch of " << when << " in part: " << report.restored
            << (report.restored == 1 ? " file" : " files") << " restored, " << report.left
            << " could not be.\n";
    }
    out.flush();
    return report.complete() ? 0 : 1;
}
