#include "platform/forms/minimumsizelimiter.h"

#include <QEvent>
#include <QMainWindow>
#include <QMenuBar>

namespace platform {

MinimumSizeLimiter::MinimumSizeLimiter(QWidget *window, QSize designClientSize, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_design(designClientSize)
{
    if (!m_window)
        return;
    m_previous = m_window->minimumSize();
    if (auto *main = qobject_cast<QMainWindow *>(m_window.data()))
        m_menuBar = main->menuWidget();
    if (m_menuBar)
        m_menuBar->installEventFilter(this);
    apply();
}

MinimumSizeLimiter::~MinimumSizeLimiter()
{
    release();
}

QSize MinimumSizeLimiter::minimumClientSize() const
{
    if (!m_window)
        return {};
    int menuHeight = 0;
    // Until the window is shown the bar has no laid-out height yet; its wish stands for it.
    if (m_menuBar && !m_menuBar->isHidden())
        menuHeight = m_menuBar->isVisible() ? m_menuBar->height() : m_menuBar->sizeHint().height();
    return {m_design.width(), m_design.height() + menuHeight};
}

void MinimumSizeLimiter::release()
{
    if (m_menuBar)
        m_menuBar->removeEventFilter(this);
    m_menuBar = nullptr;
    if (m_window)
        m_window->setMinimumSize(m_previous);
    m_window = nullptr;
}

bool MinimumSizeLimiter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_menuBar
        && (event->type() == QEvent::Resize || event->type() == QEvent::Show
            || event->type() == QEvent::Hide))
        apply();
    return QObject::eventFilter(watched, event);
}

void MinimumSizeLimiter::apply()
{
    if (m_window)
        m_window->setMinimumSize(minimumClientSize());
}

} // namespace platform
