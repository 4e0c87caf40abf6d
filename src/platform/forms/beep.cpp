#include "platform/forms/beep.h"

#include <QApplication>

#include <utility>

namespace platform {

namespace {

BeepHandler &beepHandler()
{
    static BeepHandler handler;
    return handler;
}

} // namespace

void Beep()
{
    if (const BeepHandler &handler = beepHandler()) {
        handler();
        return;
    }
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::beep();
}

BeepHandler setBeepHandler(BeepHandler handler)
{
    return std::exchange(beepHandler(), std::move(handler));
}

} // namespace platform
