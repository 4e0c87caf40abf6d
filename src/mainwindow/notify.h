#pragma once

#include <QString>

// Shows a message through the desktop's notification service (the freedesktop one, on the
// session bus), waiting at most a moment for it to be taken; without a session bus or a
// service nothing happens. For what a window that ends at once would otherwise leave unsaid.
void notifyDesktop(const QString &summary, const QString &body);
