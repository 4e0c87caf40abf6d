#pragma once

#include "platform/files/fileresult.h"

#include <QString>

// What one step of a batch did to its file, or why it left the file alone.
enum class RenameStatus : quint8 {
    Renamed, // it has its new name (and is in the target folder when moving)
    SameName, // it had its new name already: nothing was done, the number stays
    NameTakenByBatch, // "Overwrite existing" met a file of the batch under the name
    StubLeavesFolder, // the stub holds "/" or NUL
    NameTooLong, // the name, or the path it makes, is longer than the system allows
    NumbersUsedUp, // every number up to the top of the range is taken
    SourceGone, // the file is not there
    TargetFolderMissing, // the folder it would go into is not there
    NoPermission, // the system refused for want of a right
    FileSystemRefused, // another refusal; `error` tells which
    Unexpected, // the step failed in a way no step expects (a fault of the program); logged
};

struct RenameOutcome
{
    RenameStatus status = RenameStatus::SourceGone;
    QString newName; // the name it got, or the one it was to get (empty when none was made)
    QString folder; // the folder of that name, in its stored spelling where it exists
    bool moved = false; // into the target folder, out of the folder shown
    bool numberRaised = false; // the collision search passed over taken names
    qint32 raisedFrom = 0; // the number the search started from
    QString replaced; // the file "Overwrite existing" replaced, permanently; empty for none
    platform::FileResult error; // what the file system answered, for the last two statuses

    bool renamed() const { return status == RenameStatus::Renamed; }
    explicit operator bool() const { return renamed(); }
};
