#pragma once

#include <QString>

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
