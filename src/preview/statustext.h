#pragma once

#include "rename/renameoutcome.h"

#include <QList>
#include <QString>
#include <QStringList>

// The texts of the main window's status line. Numbers are grouped as the user's locale groups
// them; names show bytes that are not UTF-8 as the replacement mark.

// While files are being chosen: "12 of 40 selected - Holiday001.JPG to Holiday012.JPG", with the
// first and last new names of the batch; "1 of 40 selected - Holiday001.JPG" for one file,
// "0 of 40 selected" for none. Without a first new name the names are left out.
QString selectionLine(qsizetype selectedCount, qsizetype totalCount, const QString &firstNewName,
                      const QString &lastNewName);

// After a batch: "12 renamed, 2 not renamed (name taken)"; files moved into the target folder
// are told apart from those renamed where they were: "40 moved to /photos/Sorted", and
// "2 renamed, 38 moved to /photos/Sorted" where some were in that folder already. The folder is
// `targetFolderShown`, as the preview names it, or the first moved file's own folder when that
// is empty. The files not renamed are grouped by
// reason in the order the reasons first occur, each with its count when there are several
// reasons: "3 not renamed (2 name taken, 1 file gone)". Files that kept their name add
// "1 unchanged", and files replaced for good "1 other file replaced".
// `alsoRenamed` counts files renamed on top of the outcomes (a big batch keeps the outcomes of
// plain renames only as a count).
QString resultLine(const QList<RenameOutcome> &outcomes, qsizetype alsoRenamed = 0,
                   const QString &targetFolderShown = QString());

// The files of a batch that were not renamed, one a line as "name: reason", in the batch's
// order; at most `maxLines` of them, then "and N more". Empty when every file was renamed.
// `names` are the files' names before the batch, one for each outcome.
QString resultDetails(const QStringList &names, const QList<RenameOutcome> &outcomes,
                      int maxLines = 20);
