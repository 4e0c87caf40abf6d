#pragma once

#include "platform/files/fileresult.h"
#include "rename/renameoutcome.h"

// Outcomes as the engine reports them, built in one expression: done("Holiday001.JPG").movedTo(
// "/photos").
struct Outcome
{
    RenameOutcome o;

    Outcome &movedTo(const QString &folder)
    {
        o.moved = true;
        o.folder = folder;
        return *this;
    }
    Outcome &raisedFrom(qint32 number)
    {
        o.numberRaised = true;
        o.raisedFrom = number;
        return *this;
    }
    Outcome &replacing(const QString &name)
    {
        o.replaced = name;
        return *this;
    }
    operator RenameOutcome() const { return o; }
};

inline Outcome done(const QString &newName)
{
    Outcome result;
    result.o.status = RenameStatus::Renamed;
    result.o.newName = newName;
    result.o.folder = QStringLiteral("/photos");
    return result;
}

inline Outcome failed(RenameStatus status, const QString &newName = QString(),
                      platform::FileResult error = platform::FileResult())
{
    Outcome result;
    result.o.status = status;
    result.o.newName = newName;
    result.o.error = error;
    return result;
}
