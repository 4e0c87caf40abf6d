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
    call << QStringLiteral("Varnoke") << quint32(0) << QStringLiteral("varnoke") << summary << body
         << QStringList() << QVariantMap() << qint32(-1);
    // The program may end right after: the call is sent and answered before it does, or given
    // up after a second.
    bus.call(call, QDBus::Block, 1000);
}
