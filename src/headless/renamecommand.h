#pragma once

#include <QStringList>

class QTextStream;

// `varnoke --rename NAME ... ITEM...`: renames the files the items choose (as the window opened
// on them selects them) without a window, a display or the session bus, through the journal, so
// that --undo undoes it. One line a file goes to `out` in the batch's order, "old -> new" (the
// new name with its folder when the file moves) or "old: why it was left", then one for each
// item that chose no file; one summing-up line goes to `err` when anything was left. With
// --dry-run the lines are those the batch would print now, and nothing changes on disk.
//
// Returns 0 when every named file has its new name (one that had it already counts), 1 when
// some were left or nothing could be renamed (the first item does not exist, the journal cannot
// record the batch: a run without a window has no one to ask whether to go on without undo),
// 2 for a usage error, told on `err` with the synopsis.
int runRenameCommand(const QStringList &arguments, QTextStream &out, QTextStream &err);
