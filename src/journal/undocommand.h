#pragma once

#include <QString>

class QTextStream;

// The command-line undo: undoes the newest batch of the journal in `directory` that is not
// undone yet and has something left to undo (batchToUndo), writes one line per file it could not
// restore to `err` and a summary line to `out`. Returns 0 when every file went back, 1 when some
// did not, 2 when there is nothing to undo, 3 when the journal is not the user's own and is not
// obeyed (no file touched), 4 when the journal could not record the undo (the files went where
// the lines say, and the next undo comes to this batch again unless they are all back); each but
// the first two with the reason on `err`.
int runUndoCommand(QTextStream &out, QTextStream &err);
int runUndoCommand(QTextStream &out, QTextStream &err, const QString &directory);
