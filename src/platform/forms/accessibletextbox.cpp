#include "platform/forms/accessibletextbox.h"

#include "platform/forms/textbox.h"

#include <algorithm>
#include <cmath>

namespace platform {

AccessibleTextBox::AccessibleTextBox(TextBox *box)
    : AccessibleLineEdit(box)
{ }

TextBox *AccessibleTextBox::box() const
{
    return static_cast<TextBox *>(widget());
}

// Asked each time rather than fixed when the interface is made: a box becomes a number field
// after it is made, and a screen reader may have asked for it by then.
void *AccessibleTextBox::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::ValueInterface)
        return box()->isNumberField() ? static_cast<QAccessibleValueInterface *>(this) : nullptr;
    return AccessibleLineEdit::interface_cast(type);
}

QAccessible::Role AccessibleTextBox::role() const
{
    return box()->isNumberField() ? QAccessible::SpinBox : QAccessible::EditableText;
}

QVariant AccessibleTextBox::currentValue() const
{
    const std::optional<double> number = box()->number();
    return number ? QVariant(*number) : QVariant();
}

void AccessibleTextBox::setCurrentValue(const QVariant &value)
{
    bool isNumber = false;
    const double wanted = value.toDouble(&isNumber);
    if (!isNumber || !std::isfinite(wanted) || box()->isReadOnly())
        return;
    const double whole
        = std::clamp(std::round(wanted), double(box()->minimum()), double(box()->maximum()));
    box()->setText(QString::number(qint64(whole)));
}

QVariant AccessibleTextBox::maximumValue() const
{
    return box()->maximum();
}

QVariant AccessibleTextBox::minimumValue() const
{
    return box()->minimum();
}

QVariant AccessibleTextBox::minimumStepSize() const
{
    return 1;
}

} // namespace platform
