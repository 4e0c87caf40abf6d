#include "platform/forms/accessibleeventrecorder.h"

namespace platform {

namespace {

AccessibleEventRecorder *g_recorder = nullptr;

} // namespace

void tellAssistiveTechnology(QAccessibleEvent &event)
{
    // Without a reader listening (and nothing recording) the toolkit would only drop it.
    if (!g_recorder && !QAccessible::isActive())
        return;
    if (g_recorder) {
        QVariant value;
        if (event.type() == QAccessible::ValueChanged)
            value = static_cast<QAccessibleValueChangeEvent &>(event).value();
        g_recorder->m_events.append({event.type(), event.object(), value});
    }
    QAccessible::updateAccessibility(&event);
}

AccessibleEventRecorder::AccessibleEventRecorder()
    : m_previous(g_recorder)
{
    g_recorder = this;
}

AccessibleEventRecorder::~AccessibleEventRecorder()
{
    g_recorder = m_previous;
}

} // namespace platform
