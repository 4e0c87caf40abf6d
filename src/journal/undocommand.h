#pragma once

#include <QString>

class QTextStream;

// The command-line undo: undoes the newest batch of the journal in `directory` that is not
// undone yet, writes one line per file it could not restore to `err` and a summary line to
// `out`. Returns 0 when every file went back, 1 when some did not, 2 when there is nothing to
// undo, 3 when the journal is not the user's own and is not obeyed (each with a message on `err`,
// and in the last case no file touched).
int runUndoCommand(QTextStream &out, QTextStream &err);
int runUndoCommand(QTextStream &out, QTextStream &err, const QString &directory);
