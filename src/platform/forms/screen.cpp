#include "platform/forms/screen.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

namespace platform {

namespace {

int s_pointer = Screen::vbDefault;
// Whether this class has one override cursor pushed. Qt keeps the override cursors as a stack;
// the pointer value never puts more than one on it, so setting 0 always brings back the
// windows' own shapes.
bool s_pushed = false;
int s_requests = 0;

Qt::CursorShape shapeFor(int value)
{
    switch (value) {
    case 2:
        return Qt::CrossCursor;
    case 3:
        return Qt::IBeamCursor;
    case 5:
    case 15:
        return Qt::SizeAllCursor;
    case 6:
        return Qt::SizeBDiagCursor;
    case 7:
        return Qt::SizeVerCursor;
    case 8:
        return Qt::SizeFDiagCursor;
    case 9:
        return Qt::SizeHorCursor;
    case 10:
        return Qt::UpArrowCursor;
    case 11:
        return Qt::WaitCursor;
    case 12:
        return Qt::ForbiddenCursor;
    case 13:
        return Qt::BusyCursor;
    case 14:
        return Qt::WhatsThisCursor;
    default:
        return Qt::ArrowCursor;
    }
}

} // namespace

int Screen::MousePointer()
{
    return s_pointer;
}

void Screen::setMousePointer(int value)
{
    const bool same = value == s_pointer;
    s_pointer = value;
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    if (value == vbDefault) {
        if (s_pushed) {
            QGuiApplication::restoreOverrideCursor();
            ++s_requests;
        }
        s_pushed = false;
    } else if (s_pushed) {
        if (!same) {
            QGuiApplication::changeOverrideCursor(QCursor(shapeFor(value)));
            ++s_requests;
        }
    } else {
        QGuiApplication::setOverrideCursor(QCursor(shapeFor(value)));
        s_pushed = true;
        ++s_requests;
    }
}

int Screen::pointerRequests()
{
    return s_requests;
}

void DoEvents()
{
    QCoreApplication::processEvents();
}

} // namespace platform
