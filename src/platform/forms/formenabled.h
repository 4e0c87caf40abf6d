#pragma once

class QWidget;

namespace platform {

// A form's own Enabled property. A disabled form ignores mouse and keyboard input in itself and
// in every control it contains (and in their drop-down lists), yet no control's enabled state,
// look or focus changes: the control that had the focus still has it when the form is enabled
// again, so typing can go on between two handlers that each disable the form. Painting goes on.
// A window shown over it (a dialog it owns) is not affected.
bool formEnabled(const QWidget *form);
void setFormEnabled(QWidget *form, bool enabled);

} // namespace platform
