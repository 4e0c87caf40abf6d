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
