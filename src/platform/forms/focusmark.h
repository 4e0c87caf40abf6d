#pragma once

class QAbstractScrollArea;
class QEvent;

namespace platform {

// A list or a tree shows that it has the keyboard focus by its frame, drawn in the palette's
// highlight colour: the style marks only the current item, and that only after a key moved the
// focus, so a view that took the focus by a click or at start-up showed no mark at all. A view
// calls this from its event() after the base class has handled the event.
void showFocusMark(QAbstractScrollArea &view, const QEvent &event);

} // namespace platform
