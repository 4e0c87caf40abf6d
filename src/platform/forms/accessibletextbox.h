#pragma once

#include "platform/forms/accessiblelineedit.h"

namespace platform {

class TextBox;

// A text box to assistive technology. A number field (one with arrows beside it) is a spin
// button whose value is the number the box shows, within the range the box takes, in steps of
// 1; setting the value sets the text. Any text box's text stays readable and editable.
class AccessibleTextBox : public AccessibleLineEdit, public QAccessibleValueInterface
{
public:
    explicit AccessibleTextBox(TextBox *box);

    void *interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::Role role() const override;

    // QAccessibleValueInterface
    QVariant currentValue() const override;
    void setCurrentValue(const QVariant &value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

private:
    TextBox *box() const;
};

} // namespace platform
