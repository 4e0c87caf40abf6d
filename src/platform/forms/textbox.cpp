#include "platform/forms/textbox.h"

namespace platform {

TextBox::TextBox(QWidget *parent)
    : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, &TextBox::Change);
}

} // namespace platform
