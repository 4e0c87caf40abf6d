#include "platform/forms/focusmark.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>

namespace platform {

void showFocusMark(QAbstractScrollArea &view, const QEvent &event)
{
    switch (event.type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        view.update(); // the frame, outside the viewport
        return;
    case QEvent::Paint:
        break;
    default:
        return;
    }
    if (!view.hasFocus())
        return;
    // Over the frame's lines, at least two pixels wide so that it shows beside the style's own
    // frame; the viewport covers the rest.
    QPainter painter(&view);
    painter.setPen(Qt::NoPen);
    painter.setBrush(view.palette().color(QPalette::Active, QPalette::Highlight));
    const QRect outer = view.rect();
    const int width = qMax(2, view.frameWidth());
    painter.drawRect(outer.x(), outer.y(), outer.width(), width);
    painter.drawRect(outer.x(), outer.bottom() + 1 - width, outer.width(), width);
    painter.drawRect(outer.x(), outer.y(), width, outer.height());
    painter.drawRect(outer.right() + 1 - width, outer.y(), width, outer.height());
}

} // namespace platform
