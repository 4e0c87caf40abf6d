#include "platform/forms/textbox.h"

#include "platform/forms/accessiblecontrols.h"
#include "platform/forms/accessibleeventrecorder.h"
#include "platform/runtime/conversions.h"
#include "platform/runtime/vberror.h"

#include <QtGui/qaccessible.h>

namespace platform {

TextBox::TextBox(QWidget *parent)
    : QLineEdit(parent)
{
    installAccessibleControls();
    connect(this, &QLineEdit::textChanged, this, &TextBox::Change);
    connect(this, &QLineEdit::textChanged, this, &TextBox::tellValue);
}

void TextBox::setNumberRange(qint32 minimum, qint32 maximum)
{
    m_numberField = true;
    m_minimum = minimum;
    m_maximum = maximum;
}

std::optional<double> TextBox::number() const
{
    try {
        return Val(text());
    } catch (const VbError &) {
        return std::nullopt;
    }
}

void TextBox::tellValue()
{
    if (!m_numberField)
        return;
    const std::optional<double> value = number();
    QAccessibleValueChangeEvent event(this, value ? QVariant(*value) : QVariant());
    tellAssistiveTechnology(event);
}

} // namespace platform
