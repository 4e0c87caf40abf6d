#include "journal/undocommand.h"

#include "journal/batchjournal.h"
#include "journal/undomark.h"

#include <QCoreApplication>
#include <QTextStream>

int runUndoCommand(QTextStream &out, QTextStream &err)
{
    return runUndoCommand(out, err, BatchJournal::defaultDirectory());
}

int runUndoCommand(QTextStream &out, QTextStream &err, const QString &directory)
{
    BatchJournal journal(directory);
    // A journal someone else could have written is no order to move anything.
    if (QString why; !journal.trusted(&why)) {
        err << QCoreApplication::translate("UndoCommand", "Nothing undone: %1.").arg(why) << '\n';
        err.flush();
        return 3;
    }
    const UndoRun run = undoNewestBatch(journal, journal.batches());
    const std::optional<JournalBatch> &batch = run.batch;
    for (const QString &line : journal.ignored())
        err << QCoreApplication::translate("UndoCommand", "Left alone: %1").arg(line) << '\n';
    if (!batch && !journal.refusal().isEmpty()) {
        err << QCoreApplication::translate("UndoCommand", "Nothing undone: %1.")
                   .arg(journal.refusal())
            << '\n';
        err.flush();
        return 3;
    }
    if (!batch) {
        err << QCoreApplication::translate("UndoCommand",
                                           "Nothing to undo: no batch in %1 is left to undo.")
                   .arg(directory)
            << '\n';
        err.flush();
        return 2;
    }
    const UndoReport &report = run.report;
    const platform::FileResult &recorded = run.recorded;
    for (const UndoItem &item : report.items) {
        if (!item.isBack())
            err << describe(item) << '\n';
    }
    err.flush();
    const QString when = batch->started.toString(Qt::ISODate);
    const int back = static_cast<int>(report.restored);
    const int left = static_cast<int>(report.left);
    // Each count picks its own text, so that the English texts read right without a
    // translation; a translation gives each every plural form of its language.
    if (report.complete()) {
        const char *const text = back == 1
            ? QT_TRANSLATE_N_NOOP("UndoCommand", "Undid the batch of %1: %n file restored.")
            : QT_TRANSLATE_N_NOOP("UndoCommand", "Undid the batch of %1: %n files restored.");
        const QString line = QCoreApplication::translate("UndoCommand", text, nullptr, back);
        out << line.arg(when) << '\n';
    } else {
        const QString restored = back == 1
            ? QCoreApplication::translate("UndoCommand", "%n file restored", nullptr, back)
            : QCoreApplication::translate("UndoCommand", "%n files restored", nullptr, back);
        out << QCoreApplication::translate("UndoCommand",
                                           "Undid the batch of %1 in part: %2, %n could not be.",
                                           nullptr, left)
                   .arg(when, restored)
            << '\n';
    }
    out.flush();
    if (!recorded) {
        const QString text = nothingLeftToUndo(*batch)
            ? QCoreApplication::translate("UndoCommand",
                                          "The undo could not be recorded in the journal (%1); "
                                          "its files are all back, so the next --undo passes "
                                          "over this batch.")
            : QCoreApplication::translate("UndoCommand",
                                          "The undo could not be recorded in the journal (%1): "
                                          "the next --undo will try this batch again.");
        err << text.arg(recorded.message()) << '\n';
        err.flush();
        return 4;
    }
    return report.complete() ? 0 : 1;
}
