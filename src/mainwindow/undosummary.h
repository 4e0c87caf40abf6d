#pragma once

#include <QString>

struct JournalBatch;
struct UndoReport;

namespace platform {
class FileResult;
} // namespace platform

// What an undo did, in words: one line (the status line's, a notification's title) and the files
// that did not go back, one a line, the first 20 of them, after what a cancel left untried.
struct UndoSummary
{
    QString line;
    QString details;
};

// The words for the undo of `batch`, which did `report`; `recorded` says whether the journal
// took its mark (as undoRecorded answers).
UndoSummary undoSummary(const UndoReport &report, const JournalBatch &batch,
                        const platform::FileResult &recorded);
