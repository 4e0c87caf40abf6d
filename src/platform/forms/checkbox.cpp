#include "platform/forms/checkbox.h"

#include "platform/runtime/vberror.h"

namespace platform {

CheckBox::CheckBox(const QString &caption, QWidget *parent)
    : QCheckBox(caption, parent)
{
    // Qt 6.7 renames the signal and deprecates the old name; both are sent on every change of
    // the state.
#if QT_VERSION >= QT_VERSION_CHECK(6, 7, 0)
    connect(this, &QCheckBox::checkStateChanged, this, &CheckBox::Click);
#else
    connect(this, &QCheckBox::stateChanged, this, &CheckBox::Click);
#endif
}

int CheckBox::Value() const
{
    switch (checkState()) {
    case Qt::Checked:
        return vbChecked;
    case Qt::PartiallyChecked:
        return vbGrayed;
    default:
        return vbUnchecked;
    }
}

void CheckBox::setValue(int NewVal)
{
    switch (NewVal) {
    case vbUnchecked:
        setCheckState(Qt::Unchecked);
        break;
    case vbChecked:
        setCheckState(Qt::Checked);
        break;
    case vbGrayed:
        setCheckState(Qt::PartiallyChecked);
        break;
    default:
        raiseError(380);
    }
}

void CheckBox::nextCheckState()
{
    // A user's click never makes the box grey.
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

} // namespace platform
