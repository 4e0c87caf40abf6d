#include "controlhelpers/busyguard.h"

#include "platform/forms/formenabled.h"
#include "platform/forms/screen.h"

clsSetDisabled::~clsSetDisabled()
{
    end();
}

void clsSetDisabled::setTargetForm(QWidget *pfrmTarget)
{
    end();
    if (!pfrmTarget)
        return;
    // A guard inside another one (the batch's, around each file's) finds the window blocked and
    // the hourglass up: it has nothing to change, nor anything to put back.
    if (!platform::formEnabled(pfrmTarget)
        && platform::Screen::MousePointer() == platform::Screen::vbHourglass)
        return;
    m_target = pfrmTarget;
    m_savedEnabled = platform::formEnabled(pfrmTarget);
    m_savedPointer = platform::Screen::MousePointer();
    platform::setFormEnabled(pfrmTarget, false);
    platform::Screen::setMousePointer(platform::Screen::vbHourglass);
    m_busy = true;
}

void clsSetDisabled::end()
{
    if (!m_busy)
        return;
    m_busy = false;
    platform::Screen::setMousePointer(m_savedPointer);
    if (m_target)
        platform::setFormEnabled(m_target, m_savedEnabled);
    m_target = nullptr;
}
