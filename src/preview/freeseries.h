#pragma once

#include "preview/plancounts.h"
#include "rename/renameoptions.h"
#include "rename/renameoutcome.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace platform {
class DirectoryIndex;
}

// The ends of a batch whose new names are all free: the first and last new names, and the
// counts of numbers that outgrow their digits, as a play-through of the batch would give them,
// found without one. A batch renamed in its own folder, with an increment that moves the
// number on every file and stays in range, a stub that keeps to the folder and names that fit,
// each file there under its listed name and no new name there in any spelling: then every file
// takes the next number of the series, and its name follows from it. That is proven with one
// check of the folder in `index` and a lookup of each file's name and new name; where any of it
// fails (a name taken, a file gone, a folder it cannot read or write) there is no answer and a
// play-through tells. `names` are distinct, as the rows of a list are.
//
// Each file's outcome follows as well, so that a view of the batch can make it when it is shown
// rather than hold one for every file.
struct FreeSeries
{
    QString firstNewName;
    QString lastNewName;
    PlanCounts counts; // every file renamed

    // The outcome of the batch's file `row`, named `name`.
    RenameOutcome outcome(qsizetype row, const QString &name) const;

    // How the names are made.
    QString stub;
    QString pattern;
    qint32 firstNumber = 0;
    qint32 increment = 0;
    QString folder; // as the outcomes name it
};

std::optional<FreeSeries> freeSeries(const RenameSettings &settings, const QString &folder,
                                     const QStringList &names, qint32 firstNumber,
                                     platform::DirectoryIndex &index);
