#include "mainwindow/controlsettings.h"

#include "platform/runtime/conversions.h"
#include "platform/runtime/vberror.h"

#include <optional>

using namespace platform;

namespace {

// No padding while the switch is off, nor for a count that is not a number of 0 or more.
std::optional<int> digitsFrom(int chkEnable, const QString &txtDigits)
{
    if (chkEnable == 0)
        return std::nullopt;
    try {
        const qint16 count = CInt(txtDigits);
        if (count >= 0)
            return count;
    } catch (const VbError &) {
        // not a number, or beyond 16 bits
    }
    return std::nullopt;
}

std::optional<qint32> incrementFrom(const QString &txtIncrement)
{
    try {
        return CLng(txtIncrement);
    } catch (const VbError &) {
        return std::nullopt; // not a number, or beyond 32 bits
    }
}

// With neither of the first two buttons selected, the third applies.
DuplicatePolicy policyFrom(int optDuplicate)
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

} // namespace

RenameSettings settingsFromControls(int chkMove, const QString &cmbTarget, const QString &cmbStub,
                                    int chkEnable, const QString &txtDigits, int optDuplicate,
                                    const QString &txtIncrement)
{
    RenameSettings settings;
    settings.stub = cmbStub;
    settings.digits = digitsFrom(chkEnable, txtDigits);
    settings.increment = incrementFrom(txtIncrement);
    settings.policy = policyFrom(optDuplicate);
    // An empty target names no folder: the files stay where they are.
    if (chkMove != 0 && !cmbTarget.isEmpty())
        settings.moveTo = cmbTarget;
    return settings;
}
