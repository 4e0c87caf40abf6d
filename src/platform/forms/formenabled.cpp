#include "platform/forms/formenabled.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <QWindow>

namespace platform {

namespace {

bool isInputEvent(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::NativeGesture:
        return true;
    default:
        return false;
    }
}

// Swallows input aimed at a disabled form. It sits on the application only while some form is
// disabled, so it costs nothing the rest of the time.
//
// Input reaches the form's native window before any widget, and a mouse press moves the focus
// on its way from there, so the window is stopped as well as every widget in it.
class InputBlocker : public QObject
{
public:
    static InputBlocker &instance()
    {
        static auto *blocker = new InputBlocker;
        return *blocker;
    }

    bool isBlocked(const QWidget *form) const { return m_forms.contains(form); }

    void setBlocked(QWidget *form, bool blocked)
    {
        if (blocked == isBlocked(form))
            return;
        if (blocked) {
            m_forms.insert(form);
            connect(form, &QObject::destroyed, this, &InputBlocker::forget);
        } else {
            m_forms.remove(form);
            disconnect(form, &QObject::destroyed, this, &InputBlocker::forget);
        }
        updateFilter();
    }

    void setCancelButton(QWidget *form, QAbstractButton *button)
    {
        if (button)
            m_cancel.insert(form, button);
        else
            m_cancel.remove(form);
    }

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (!isInputEvent(event->type()))
            return false;
        if (receiver->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(receiver);
            if (!blocksWidget(widget))
                return false;
            tryCancel(widget, event);
            return true;
        }
        if (receiver->isWindowType()) {
            auto *window = static_cast<QWindow *>(receiver);
            if (!blocksWindow(window))
                return false;
            for (const QObject *form : std::as_const(m_forms)) {
                if (static_cast<const QWidget *>(form)->windowHandle() == window)
                    tryCancel(static_cast<const QWidget *>(form), event);
            }
            return true;
        }
        // A shortcut of a menu command goes to its action; it belongs to the window with the focus.
        if (event->type() == QEvent::Shortcut)
            return blocksWindow(QGuiApplication::focusWindow());
        return false;
    }

private:
    void forget(QObject *form)
    {
        m_forms.remove(form);
        m_cancel.remove(form);
        updateFilter();
    }

    // A click on the form's cancel button, or Esc in the form, clicks it; the event itself
    // stays swallowed.
    void tryCancel(const QWidget *widget, const QEvent *event)
    {
        const QWidget *form = widget->window();
        const auto found = m_cancel.constFind(form);
        if (found == m_cancel.cend() || !*found || !(*found)->isVisible())
            return;
        QAbstractButton *button = *found;
        if (event->type() == QEvent::KeyPress) {
            if (static_cast<const QKeyEvent *>(event)->key() == Qt::Key_Escape)
                button->click();
            return;
        }
        if (event->type() != QEvent::MouseButtonPress
            && event->type() != QEvent::MouseButtonRelease)
            return;
        const auto *mouse = static_cast<const QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return;
        const bool over
            = button->rect().contains(button->mapFromGlobal(mouse->globalPosition().toPoint()));
        if (event->type() == QEvent::MouseButtonPress)
            m_pressedCancel = over ? button : nullptr;
        else if (over && m_pressedCancel == button)
            button->click();
    }

    void updateFilter()
    {
        if (QCoreApplication *app = QCoreApplication::instance()) {
            app->removeEventFilter(this);
            if (!m_forms.isEmpty())
                app->installEventFilter(this);
        }
    }

    // The receiver's window decides, and a pop-up (a combo box's list) belongs to the window of
    // the control that opened it.
    bool blocksWidget(const QWidget *widget) const
    {
        for (const QWidget *window = widget->window(); window;) {
            if (m_forms.contains(window))
                return true;
            if (window->windowType() != Qt::Popup || !window->parentWidget())
                return false;
            window = window->parentWidget()->window();
        }
        return false;
    }

    bool blocksWindow(const QWindow *window) const
    {
        while (window) {
            for (const QObject *form : m_forms) {
                if (static_cast<const QWidget *>(form)->windowHandle() == window)
                    return true;
            }
            if (window->type() != Qt::Popup)
                return false;
            window = window->transientParent();
        }
        return false;
    }

    QSet<const QObject *> m_forms; // live widgets only: each leaves the set as it is destroyed
    QHash<const QObject *, QPointer<QAbstractButton>> m_cancel;
    QPointer<QAbstractButton> m_pressedCancel;
};

} // namespace

bool formEnabled(const QWidget *form)
{
    return form && !InputBlocker::instance().isBlocked(form);
}

void setFormEnabled(QWidget *form, bool enabled)
{
    if (form)
        InputBlocker::instance().setBlocked(form, !enabled);
}

void setFormCancelButton(QWidget *form, QAbstractButton *button)
{
    if (form)
        InputBlocker::instance().setCancelButton(form, button);
}

} // namespace platform
