#pragma once

#include <QString>

namespace platform {

// The program's title, as message boxes and the window-position settings use it: the
// application name ("Varnoke", set at start-up).
QString AppTitle();

} // namespace platform
