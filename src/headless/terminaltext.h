#pragma once

#include <QString>
#include <QStringView>

// A name or path as a line on a terminal shows it: one line, and every name told apart from
// every other. A byte that is not part of UTF-8 (carried as a surrogate escape), a control
// character (a line break in a name would start a line of its own) and a backslash are written
// as escapes of their bytes ("caf\xE9.jpg", "a\x0Ab", "a\\b"); everything else is as it is.
QString terminalText(QStringView name);
