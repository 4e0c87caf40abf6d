#include "platform/forms/apptitle.h"

#include <QCoreApplication>

namespace platform {

QString AppTitle()
{
    return QCoreApplication::applicationName();
}

} // namespace platform
