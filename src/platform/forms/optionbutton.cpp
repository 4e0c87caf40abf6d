#include "platform/forms/optionbutton.h"

namespace platform {

OptionButton::OptionButton(const QString &caption, QWidget *parent)
    : QRadioButton(caption, parent)
{
    connect(this, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            emit Click(m_index);
    });
}

} // namespace platform
