#include "platform/forms/minimumsizelimiter.h"

#include <QEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>

namespace platform {

MinimumSizeLimiter::MinimumSizeLimiter(QWidget *window, QSize designClientSize, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_design(designClientSize)
{
    if (!m_window)
        return;
    m_previous = m_window->minimumSize();
    if (auto *main = qobject_cast<QMainWindow *>(m_window.data())) {
        m_menuBar = main->menuWidget();
        // Asking a main window for its status bar would make one: only a bar it has counts.
        m_statusBar = main->findChild<QStatusBar *>(QString(), Qt::FindDirectChildrenOnly);
    }
    for (QWidget *bar : {m_menuBar.data(), m_statusBar.data()}) {
        if (bar)
            bar->installEventFilter(this);
    }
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
    int barHeights = 0;
    // Until the window is shown a bar has no laid-out height yet; its wish stands for it.
    for (const QWidget *bar : {m_menuBar.data(), m_statusBar.data()}) {
        if (bar && !bar->isHidden())
            barHeights += bar->isVisible() ? bar->height() : bar->sizeHint().height();
    }
    return {m_design.width(), m_design.height() + barHeights};
}

void MinimumSizeLimiter::release()
{
    for (QWidget *bar : {m_menuBar.data(), m_statusBar.data()}) {
        if (bar)
            bar->removeEventFilter(this);
    }
    m_menuBar = nullptr;
    m_statusBar = nullptr;
    if (m_window)
        m_window->setMinimumSize(m_previous);
    m_window = nullptr;
}

bool MinimumSizeLimiter::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_menuBar || watched == m_statusBar)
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
