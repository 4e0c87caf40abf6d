#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The option values one rename works from, exactly as the main window's controls hold them when
// subRename starts: check states as 0 unchecked, 1 checked, 2 grey, and texts as typed. The
// engine converts the texts itself, at the step that uses each, so a text that is not a number
// costs only what depends on it (the padding, or the advance). The defaults are the controls'
// contents when the window opens.
struct RenameOptions
{
    int chkMove = 0; // not unchecked, with a non-empty cmbTarget: move into cmbTarget
    QString cmbTarget;
    QString cmbStub; // untrimmed: blanks belong to the name
    int chkEnable = 1; // not unchecked: pad the number with leading zeros
    QString txtDigits = QStringLiteral("3");
    int optDuplicate = 1; // index of the selected duplicate button, -1 when none is selected
    QString txtIncrement = QStringLiteral("1");
};

enum class DuplicatePolicy { OverwriteExisting, NextAvailable, FindHighestFree };

// The policy of the selected button; with neither of the first two selected, the third applies.
inline DuplicatePolicy duplicatePolicy(int optDuplicate)
{
    switch (optDuplicate) {
    case 0:
        return DuplicatePolicy::OverwriteExisting;
    case 1:
        return DuplicatePolicy::NextAvailable;
    default:
        return DuplicatePolicy::FindHighestFree;
    }
}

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

// The engine's options for these settings.
inline RenameOptions legacyOptions(const RenameSettings &settings)
{
    RenameOptions options;
    options.chkMove = settings.moveTo ? 1 : 0;
    options.cmbTarget = settings.moveTo.value_or(QString());
    options.cmbStub = settings.stub;
    options.chkEnable = settings.digits ? 1 : 0;
    options.txtDigits = settings.digits ? QString::number(*settings.digits) : QString();
    options.optDuplicate = settings.policy == DuplicatePolicy::OverwriteExisting ? 0
        : settings.policy == DuplicatePolicy::NextAvailable                      ? 1
                                                                                 : 2;
    options.txtIncrement = settings.increment ? QString::number(*settings.increment) : QString();
    return options;
}
