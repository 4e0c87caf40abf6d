#include "platform/forms/updown.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace platform {

UpDown::UpDown(QWidget *parent)
    : QWidget(parent)
    , m_up(new QToolButton(this))
    , m_down(new QToolButton(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QToolButton *arrow : {m_up, m_down}) {
        arrow->setArrowType(arrow == m_up ? Qt::UpArrow : Qt::DownArrow);
        arrow->setAutoRepeat(true);
        // The arrows never take the focus from the field beside them.
        arrow->setFocusPolicy(Qt::NoFocus);
        arrow->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(arrow);
    }
    m_up->setAccessibleName(tr("Up"));
    m_down->setAccessibleName(tr("Down"));
    connect(m_up, &QToolButton::clicked, this, [this] { press(-1); });
    connect(m_down, &QToolButton::clicked, this, [this] { press(+1); });
    setFocusPolicy(Qt::NoFocus);
}

void UpDown::setFieldName(const QString &name)
{
    m_up->setAccessibleName(tr("%1 up").arg(name));
    m_down->setAccessibleName(tr("%1 down").arg(name));
}

QSize UpDown::sizeHint() const
{
    return {17, 25};
}

void UpDown::press(int step)
{
    emit Change(&step);
}

} // namespace platform
