#pragma once

#include <QString>

class QMenuBar;

namespace platform {

// A caption as a screen reader says it: without the "&" that marks its access key, "&&"
// standing for one "&".
QString spokenCaption(const QString &caption);

// Names a menu bar ("Menu bar") and each of its menus after its title, for a screen reader.
void nameMenuBar(QMenuBar &bar);

} // namespace platform
