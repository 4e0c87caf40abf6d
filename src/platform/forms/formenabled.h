#pragma once

class QAbstractButton;
class QWidget;

namespace platform {

// A form's own Enabled property. A disabled form ignores mouse and keyboard input in itself and
// in every control it contains (and in their drop-down lists), yet no control's enabled state,
// look or focus changes: the control that had the focus still has it when the form is enabled
// again, so typing can go on between two handlers that each disable the form. Painting goes on.
// A window shown over it (a dialog it owns) is not affected.
bool formEnabled(const QWidget *form);
void setFormEnabled(QWidget *form, bool enabled);

// The one way out of a disabled form's work: while the form is disabled, a click on `button`
// (a press and release of the left button over it) or Esc pressed in the form clicks the
// button; every other input stays swallowed. nullptr takes the way out away. The button
// belongs to the form and shows as it is; it only takes effect while the form's work lets the
// events run (a long batch does so now and then).
void setFormCancelButton(QWidget *form, QAbstractButton *button);

} // namespace platform
