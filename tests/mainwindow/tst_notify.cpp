#include "mainwindow/notify.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace {

// The desktop's notification service, as far as the program uses it: it notes each message.
class NotificationService : public QObject
{
    Q_OBJECT
public:
    QMutex lock;
    QStringList received; // "summary|body"
    QStringList icons;
    QStringList entries; // the desktop-entry hint of each

public slots:
    uint Notify(const QString &appName, uint replacesId, const QString &icon,
                const QString &summary, const QString &body, const QStringList &actions,
                const QVariantMap &hints, int timeout)
    {
        Q_UNUSED(appName);
        Q_UNUSED(replacesId);
        Q_UNUSED(actions);
        Q_UNUSED(timeout);
        const QMutexLocker locked(&lock);
        received << summary + u'|' + body;
        icons << icon;
        entries << hints.value(QStringLiteral("desktop-entry")).toString();
        return 1;
    }
};

} // namespace

// The message of a run that ends at once goes to the desktop's notification service on the
// session bus; without a bus nothing happens and nothing waits.
class tst_Notify : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void messageReachesTheService();

private:
    QProcess m_bus;
    QThread m_serviceThread;
    NotificationService *m_service = nullptr;
};

void tst_Notify::initTestCase()
{
    // A session bus of the test's own.
    const QString daemon = QStandardPaths::findExecutable(u"dbus-daemon"_s);
    QVERIFY2(!daemon.isEmpty(), "dbus-daemon is needed (scripts/setup.sh installs it)");
    m_bus.start(daemon, {u"--session"_s, u"--nofork"_s, u"--print-address=1"_s});
    QVERIFY(m_bus.waitForStarted());
    QTRY_VERIFY(m_bus.canReadLine());
    const QByteArray address = m_bus.readLine().trimmed();
    QVERIFY(!address.isEmpty());
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);

    // The service answers on a thread of its own, since the program's call waits for it.
    m_service = new NotificationService;
    m_service->moveToThread(&m_serviceThread);
    m_serviceThread.start();
    bool registered = false;
    QMetaObject::invokeMethod(
        m_service,
        [this, address, &registered] {
            QDBusConnection bus
                = QDBusConnection::connectToBus(QString::fromLatin1(address), u"service"_s);
            registered = bus.registerService(u"org.freedesktop.Notifications"_s)
                && bus.registerObject(u"/org/freedesktop/Notifications"_s,
                                      u"org.freedesktop.Notifications"_s, m_service,
                                      QDBusConnection::ExportAllSlots);
        },
        Qt::BlockingQueuedConnection);
    QVERIFY(registered);
}

void tst_Notify::cleanupTestCase()
{
    if (m_service) {
        QMetaObject::invokeMethod(
            m_service, [] { QDBusConnection::disconnectFromBus(u"service"_s); },
            Qt::BlockingQueuedConnection);
        m_service->deleteLater();
    }
    m_serviceThread.quit();
    m_serviceThread.wait();
    m_bus.kill();
    m_bus.waitForFinished();
}

void tst_Notify::messageReachesTheService()
{
    notifyDesktop(u"Varnoke: 1 renamed, 1 not renamed (name too long)"_s,
                  u"notes.txt: the name is too long"_s);
    const QMutexLocker locked(&m_service->lock);
    QCOMPARE(
        m_service->received,
        QStringList{u"Varnoke: 1 renamed, 1 not renamed (name too long)|notes.txt: the name is "
                    u"too long"_s});
    // The icon the package installs, and its desktop entry, by the application's id.
    QCOMPARE(m_service->icons, QStringList{u"io.github.varnoke.Varnoke"_s});
    QCOMPARE(m_service->entries, QStringList{u"io.github.varnoke.Varnoke"_s});
}

QTEST_GUILESS_MAIN(tst_Notify)
#include "tst_notify.moc"
