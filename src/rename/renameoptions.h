#pragma once

#include <QString>
#include <QStringList>

#include <optional>

enum class DuplicatePolicy { OverwriteExisting, NextAvailable, FindHighestFree };

// How each file of a batch is named and where it goes, read once from what the user chose: the
// window's controls as they stand when the batch starts, or the command line's options.
struct RenameSettings
{
    QString stub; // untrimmed: blanks belong to the name
    // Leading zeros up to this many digits; none for no padding (switched off, or a count that
    // is not a number of 0 or more).
    std::optional<int> digits = 3;
    // Added to the number after each file; none where it cannot be read, and the number stays.
    std::optional<qint32> increment = 1;
    DuplicatePolicy policy = DuplicatePolicy::NextAvailable;
    // The folder to move the files into, as typed; none to leave them in their folder.
    std::optional<QString> moveTo;
};

// A batch as asked for: these files of this folder, in this order, numbered from firstNumber.
struct RenameRequest
{
    QString folder; // as the file list shows it
    QStringList names; // bare names, in list order
    qint32 firstNumber = 1;
    RenameSettings settings;
};
