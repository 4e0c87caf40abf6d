#include "platform/forms/optionbuttonarray.h"

#include "platform/runtime/vberror.h"

#include <algorithm>

namespace platform {

OptionButtonArray::OptionButtonArray(QObject *parent)
    : QObject(parent)
{ }

OptionButton *OptionButtonArray::add(OptionButton *button, int index)
{
    if (index < 0)
        index = UBound() + 1;
    button->setIndex(index);
    m_buttons.append(button);
    connect(button, &OptionButton::Click, this, &OptionButtonArray::Click);
    return button;
}

OptionButton *OptionButtonArray::operator()(int index) const
{
    for (OptionButton *button : m_buttons) {
        if (button && button->Index() == index)
            return button;
    }
    raiseError(340, QString(), tr("Control array element '%1' doesn't exist").arg(index));
}

int OptionButtonArray::Count() const
{
    return int(std::count_if(m_buttons.cbegin(), m_buttons.cend(),
                             [](const QPointer<OptionButton> &b) { return !b.isNull(); }));
}

int OptionButtonArray::LBound() const
{
    int lowest = -1;
    for (const OptionButton *button : m_buttons) {
        if (button && (lowest < 0 || button->Index() < lowest))
            lowest = button->Index();
    }
    return std::max(lowest, 0);
}

int OptionButtonArray::UBound() const
{
    int highest = -1;
    for (const OptionButton *button : m_buttons) {
        if (button)
            highest = std::max(highest, button->Index());
    }
    return highest;
}

} // namespace platform
