#pragma once

#include <QList>
#include <QPointer>
#include <QVariant>
#include <QtGui/qaccessible.h>

namespace platform {

// Tells assistive technology of a change in a control. The toolkit passes it on only while a
// reader listens, so where none can (offscreen), the events are lost; a recorder catches them.
void tellAssistiveTechnology(QAccessibleEvent &event);

// For tests: while it lives, every event told through tellAssistiveTechnology is recorded as
// well as passed on.
class AccessibleEventRecorder
{
public:
    struct Event
    {
        QAccessible::Event type;
        QPointer<QObject> object;
        QVariant value; // of a value change
    };

    AccessibleEventRecorder();
    ~AccessibleEventRecorder();
    AccessibleEventRecorder(const AccessibleEventRecorder &) = delete;
    AccessibleEventRecorder &operator=(const AccessibleEventRecorder &) = delete;

    const QList<Event> &events() const { return m_events; }
    void clear() { m_events.clear(); }

private:
    friend void tellAssistiveTechnology(QAccessibleEvent &event);

    QList<Event> m_events;
    AccessibleEventRecorder *m_previous;
};

} // namespace platform
