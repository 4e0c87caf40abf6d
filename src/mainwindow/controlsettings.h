#pragma once

#include "rename/renameoptions.h"

#include <QString>

// The settings of a batch from the window's controls as they stand: check states as 0
// unchecked, 1 checked and 2 grey (which counts as checked), texts as typed, and the index of
// the selected duplicate button, -1 when none is. The digits are read as a 16-bit integer and
// the increment as a 32-bit one, in the user's locale; a text that cannot be read costs only
// what depends on it (the padding, or the advance), never the batch.
RenameSettings settingsFromControls(int chkMove, const QString &cmbTarget, const QString &cmbStub,
                                    int chkEnable, const QString &txtDigits, int optDuplicate,
                                    const QString &txtIncrement);
