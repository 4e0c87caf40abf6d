#pragma once

#include <QPointer>
#include <QWidget>

// A scope guard that keeps a window busy: from the assignment of TargetForm until the guard
// ends, the window ignores input as a whole (no control's own enabled state changes) and the
// application-wide pointer is the hourglass. The end puts back exactly what the assignment
// found, so guards nest, and however a handler ends (an exception included) its guard restores
// the window. A guard that finds its window already blocked and the hourglass up does nothing
// at all, so a guard per file inside a batch's guard costs no request to the display server.
class clsSetDisabled
{
public:
    clsSetDisabled() = default;
    ~clsSetDisabled();
    clsSetDisabled(const clsSetDisabled &) = delete;
    clsSetDisabled &operator=(const clsSetDisabled &) = delete;

    // Assigning again first ends the busy state of the earlier assignment, so a guard never
    // saves the state that it set itself.
    void setTargetForm(QWidget *pfrmTarget);

private:
    void end();

    int m_savedPointer = 0;
    bool m_savedEnabled = true;
    QPointer<QWidget> m_target; // a window that is gone is simply not restored
    bool m_busy = false;
};
