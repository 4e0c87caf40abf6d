#include "mainwindow/undosummary.h"

#include "journal/undobatch.h"
#include "journal/undomark.h"

#include <QCoreApplication>
#include <QStringList>

UndoSummary undoSummary(const UndoReport &report, const JournalBatch &batch,
                        const platform::FileResult &recorded)
{
    // Each count picks the text for one or for many, so that the English texts read right
    // without a translation. Files are "restored" or "not restored", as in the lines on each
    // file and in --undo's answer, and a cancel leaves the rest as a rename's cancel does.
    const int restored = static_cast<int>(report.restored);
    QString line = restored == 1
        ? QCoreApplication::translate("frmRename", "Undone: %Ln file restored", nullptr, restored)
        : QCoreApplication::translate("frmRename", "Undone: %Ln files restored", nullptr, restored);
    QStringList details;
    for (const UndoItem &item : report.items) {
        if (!item.isBack())
            details << describe(item);
    }
    if (report.left > 0) {
        const int left = static_cast<int>(report.left);
        line += QCoreApplication::translate("frmRename", ", %Ln not restored", nullptr, left);
    }
    if (report.cancelled()) {
        const int untried = static_cast<int>(report.untried);
        line += untried == 1
            ? QCoreApplication::translate("frmRename", " - cancelled, %Ln left as it was", nullptr,
                                          untried)
            : QCoreApplication::translate("frmRename", " - cancelled, %Ln left as they were",
                                          nullptr, untried);
    }
    if (!recorded) {
        const QString note = nothingLeftToUndo(batch)
            ? QCoreApplication::translate("frmRename",
                                          " - the undo could not be recorded (%1); its files are "
                                          "all back, so the next undo passes over this batch")
            : QCoreApplication::translate("frmRename",
                                          " - the undo could not be recorded (%1): the next undo "
                                          "will try this batch again");
        line += note.arg(recorded.message());
    }
    constexpr qsizetype kShown = 20;
    if (details.size() > kShown) {
        const qsizetype more = details.size() - kShown;
        details = details.first(kShown);
        const int n = static_cast<int>(more);
        details << QCoreApplication::translate("frmRename", "and %Ln more", nullptr, n);
    }
    // What was not tried comes first, whatever the number of files named.
    if (report.cancelled())
        details.prepend(describeUntried(report));
    return {line, details.join(u'\n')};
}
