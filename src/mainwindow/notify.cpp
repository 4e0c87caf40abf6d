#include "mainwindow/notify.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

void notifyDesktop(const QString &summary, const QString &body)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // The icon and the desktop entry are installed under the application's id: the server shows
    // that icon, and may group the message with the program by the entry.
    const QString appId = QStringLiteral("io.github.varnoke.Varnoke");
    call << QStringLiteral("Varnoke") << quint32(0) << appId << summary << body << QStringList()
         << QVariantMap{{QStringLiteral("desktop-entry"), appId}} << qint32(-1);
    // The program may end right after: the call is sent and answered before it does, or given
    // up after a second.
    bus.call(call, QDBus::Block, 1000);
}
