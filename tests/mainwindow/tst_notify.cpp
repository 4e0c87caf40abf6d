#include "mainwindow/notify.h"
#include "support/testtree.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDir>
#include <QEventLoop>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QVariantMap>

#include <condition_variable>
#include <memory>
#include <mutex>

using namespace Qt::StringLiterals;

#ifndef VARNOKE_EXECUTABLE
#error "VARNOKE_EXECUTABLE names the program under test"
#endif
#ifndef VARNOKE_DRIVER
#error "VARNOKE_DRIVER names the program that drives the real window"
#endif

namespace {

const QString kPath = u"/org/freedesktop/Notifications"_s;
const QString kInterface = u"org.freedesktop.Notifications"_s;

// The desktop's notification service, as far as the program uses it: it notes each message and
// each one taken away, shows buttons where `buttons` says so, and, as a real one does, sends a
// message's signals to the connection that showed it alone.
class NotificationService : public QObject, protected QDBusContext
{
    Q_OBJECT
public:
    QMutex lock;
    bool buttons = false;
    QStringList received; // "summary|body"
    QStringList actions; // of each message, joined by ","
    QStringList icons;
    QStringList entries; // the desktop-entry hint of each
    QStringList senders; // the connection that showed each
    QList<uint> closed; // taken away by CloseNotification

    void clear()
    {
        const QMutexLocker locked(&lock);
        buttons = false;
        for (QStringList *list : {&received, &actions, &icons, &entries, &senders})
            list->clear();
        closed.clear();
    }

    // Message `id` (1 for the first) has its button pressed, or is closed by the user.
    void press(uint id, const QString &key) { emitTo(id, u"ActionInvoked"_s, key); }
    void dismiss(uint id) { emitTo(id, u"NotificationClosed"_s, 2u); }

public slots:
    QStringList GetCapabilities()
    {
        const QMutexLocker locked(&lock);
        return buttons ? QStringList{u"actions"_s, u"body"_s} : QStringList{u"body"_s};
    }

    uint Notify(const QString &appName, uint replacesId, const QString &icon,
                const QString &summary, const QString &body, const QStringList &actionList,
                const QVariantMap &hints, int timeout)
    {
        Q_UNUSED(appName);
        Q_UNUSED(replacesId);
        Q_UNUSED(timeout);
        const QMutexLocker locked(&lock);
        received << summary + u'|' + body;
        actions << actionList.join(u',');
        icons << icon;
        entries << hints.value(QStringLiteral("desktop-entry")).toString();
        senders << message().service();
        return uint(received.size());
    }

    void CloseNotification(uint id)
    {
        {
            const QMutexLocker locked(&lock);
            closed << id;
        }
        emitTo(id, u"NotificationClosed"_s, 3u);
    }

private:
    template<typename Argument>
    void emitTo(uint id, const QString &name, const Argument &argument)
    {
        QString sender;
        {
            const QMutexLocker locked(&lock);
            sender = senders.value(qsizetype(id) - 1);
        }
        QDBusMessage signal = QDBusMessage::createTargetedSignal(sender, kPath, kInterface, name);
        signal << id << argument;
        QDBusConnection(u"service"_s).send(signal);
    }
};

// Every file in the folder with what it holds (each holds its first name).
QMap<QString, QString> contents(const QString &folder)
{
    QMap<QString, QString> found;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            found.insert(name, QString::fromUtf8(file.readAll()));
    }
    return found;
}

} // namespace

// The message of a run that ends at once goes to the desktop's notification service on the
// session bus; without a bus nothing happens and nothing waits. Where the service shows
// buttons, the batch of a program started on files offers Undo, and the program stays, without
// its window, until the message is answered, closed or has waited long enough.
class tst_Notify : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void messageReachesTheService();
    void batchFromAFileManager_data();
    void batchFromAFileManager();
    void unansweredOfferIsTakenAway();

private:
    // The real program started on the files of `folder`, renaming them at once.
    std::unique_ptr<QProcess> startOn(const TestTree &tree, const QString &folder);
    QStringList received();

    QProcess m_bus;
    std::unique_ptr<QThread> m_serviceThread;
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

    // The service answers on a thread of its own, since the program's call waits for it. That
    // thread makes and registers it, and hands it over under a lock of the standard library's:
    // the thread sanitizer follows that hand-over, not one through Qt's event queue.
    std::mutex handover;
    std::condition_variable handed;
    bool ready = false;
    bool registered = false;
    m_serviceThread.reset(QThread::create([&, address] {
        NotificationService service;
        {
            QDBusConnection bus
                = QDBusConnection::connectToBus(QString::fromLatin1(address), u"service"_s);
            const std::lock_guard locked(handover);
            registered = bus.registerService(kInterface)
                && bus.registerObject(kPath, kInterface, &service, QDBusConnection::ExportAllSlots);
            m_service = &service;
            ready = true;
            handed.notify_one(); // under the lock: the waiting thread's locals end with its wait
        }
        QEventLoop().exec();
        // Unregistered here, the service is let go of on this thread; left to the disconnection,
        // it would be on Qt D-Bus's own, through a hand-over the sanitizer cannot see.
        QDBusConnection(u"service"_s).unregisterObject(kPath);
        QDBusConnection::disconnectFromBus(u"service"_s);
        // The test read the service last under its lock: taking it orders those reads before the
        // service goes, for the sanitizer too, which does not see QThread::wait.
        const QMutexLocker locked(&service.lock);
    }));
    m_serviceThread->start();
    std::unique_lock locked(handover);
    handed.wait(locked, [&ready] { return ready; });
    QVERIFY(registered);
}

void tst_Notify::init()
{
    m_service->clear();
}

void tst_Notify::cleanupTestCase()
{
    if (m_serviceThread) {
        m_serviceThread->quit();
        m_serviceThread->wait();
    }
    m_bus.kill();
    m_bus.waitForFinished();
}

QStringList tst_Notify::received()
{
    const QMutexLocker locked(&m_service->lock);
    return m_service->received;
}

std::unique_ptr<QProcess> tst_Notify::startOn(const TestTree &tree, const QString &folder)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A journal and settings of the test's own; the bus is the test's too.
    environment.insert(u"XDG_STATE_HOME"_s, tree.path(u"state"_s));
    environment.insert(u"XDG_CONFIG_HOME"_s, tree.path(u"config"_s));
    environment.insert(u"XDG_CONFIG_DIRS"_s, tree.path(u"xdg"_s));
    auto program = std::make_unique<QProcess>();
    program->setProcessEnvironment(environment);
    program->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The files, as a file manager passes them; the name typed and Enter pressed.
    QStringList arguments{u"rename"_s, u"Renamed"_s};
    for (const QString &name : QDir(tree.path(folder)).entryList(QDir::Files))
        arguments << tree.path(folder + u'/' + name);
    program->start(QStringLiteral(VARNOKE_DRIVER), arguments);
    return program;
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
    // Nothing to answer: no button.
    QCOMPARE(m_service->actions, QStringList{QString()});
}

void tst_Notify::batchFromAFileManager_data()
{
    QTest::addColumn<bool>("buttons");
    // What the user does with the message: "undo", "close", or "undo" after a newer batch.
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("filesBack");
    QTest::addColumn<QString>("told"); // the message after the answer; empty for none

    QTest::newRow("without buttons a batch that went well is not told")
        << false << QString() << false << QString();
    QTest::newRow("Undo puts the files back and says so")
        << true << u"undo"_s << true << u"Varnoke: Undone: 2 files restored|"_s;
    QTest::newRow("closing the message ends the program and keeps the names")
        << true << u"close"_s << false << QString();
    QTest::newRow("Undo after a newer batch touches neither")
        << true << u"newer"_s << false
        << u"Varnoke: Nothing was undone: a newer batch has been renamed since this one.|"_s;
    // --undo took the batch back, and the next undo would take the one before: not this one's.
    QTest::newRow("Undo after --undo leaves the batch before alone")
        << true << u"undone"_s << true
        << u"Varnoke: Nothing was undone: the batch was undone already.|"_s;
}

void tst_Notify::batchFromAFileManager()
{
    QFETCH(bool, buttons);
    QFETCH(QString, answer);
    QFETCH(bool, filesBack);
    QFETCH(QString, told);
    {
        const QMutexLocker locked(&m_service->lock);
        m_service->buttons = buttons;
    }
    TestTree tree;
    tree.create({u"config/"_s, u"xdg/"_s});
    tree.createFile(u"f/a.jpg"_s, "a");
    tree.createFile(u"f/b.jpg"_s, "b");
    const QMap<QString, QString> before = contents(tree.path(u"f"_s));

    const auto renamed = [&tree](const QString &folder, const QStringList &held) {
        const QMap<QString, QString> found = contents(tree.path(folder));
        QCOMPARE(found.values(), held);
        for (const QString &name : found.keys())
            QVERIFY2(name.startsWith(u"Renamed"_s), qPrintable(name));
    };
    if (answer == u"undone") {
        // A batch before, from a run of the program whose message was closed.
        tree.createFile(u"g/c.jpg"_s, "c");
        std::unique_ptr<QProcess> older = startOn(tree, u"g"_s);
        QTRY_COMPARE_WITH_TIMEOUT(received().size(), 1, 10000);
        m_service->dismiss(1);
        QVERIFY(older->waitForFinished(10000));
    }
    const qsizetype earlier = received().size();
    const uint offered = uint(earlier) + 1;

    std::unique_ptr<QProcess> program = startOn(tree, u"f"_s);
    QVERIFY(program->waitForStarted());
    if (!buttons) {
        QVERIFY(program->waitForFinished(10000));
        QVERIFY(received().isEmpty());
    } else {
        // The window is gone, the program is not: it waits for the answer.
        QTRY_COMPARE_WITH_TIMEOUT(received().size(), earlier + 1, 10000);
        QCOMPARE(received().constLast(), u"Varnoke: 2 renamed|"_s);
        {
            const QMutexLocker locked(&m_service->lock);
            QCOMPARE(m_service->actions.constLast(), u"undo,Undo"_s);
        }
        QCOMPARE(program->state(), QProcess::Running);
        std::unique_ptr<QProcess> other;
        if (answer == u"newer") {
            // Another run of the program, on other files, renames them meanwhile.
            tree.createFile(u"g/c.jpg"_s, "c");
            other = startOn(tree, u"g"_s);
            QTRY_COMPARE_WITH_TIMEOUT(received().size(), earlier + 2, 10000);
        }
        if (answer == u"undone") {
            QProcess undo;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(u"XDG_STATE_HOME"_s, tree.path(u"state"_s));
            undo.setProcessEnvironment(environment);
            undo.start(QStringLiteral(VARNOKE_EXECUTABLE), {u"--undo"_s});
            QVERIFY(undo.waitForFinished(10000));
            QCOMPARE(undo.exitCode(), 0);
        }
        if (answer == u"close")
            m_service->dismiss(offered);
        else
            m_service->press(offered, u"undo"_s);
        QVERIFY(program->waitForFinished(10000));
        if (other) {
            renamed(u"g"_s, {u"c"_s});
            m_service->dismiss(offered + 1);
            QVERIFY(other->waitForFinished(10000));
        }
        if (answer == u"undone")
            renamed(u"g"_s, {u"c"_s});
        const QStringList messages = received();
        QCOMPARE(messages.size(), qsizetype(offered) + (other ? 1 : 0) + (told.isEmpty() ? 0 : 1));
        if (!told.isEmpty()) {
            QCOMPARE(messages.constLast(), told);
            const QMutexLocker locked(&m_service->lock);
            QCOMPARE(m_service->actions.constLast(), QString());
            // The pressed message is taken away, in case the service keeps it.
            QCOMPARE(m_service->closed, QList<uint>{offered});
        }
    }
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 0);

    if (filesBack)
        QCOMPARE(contents(tree.path(u"f"_s)), before);
    else
        renamed(u"f"_s, before.values());
}

void tst_Notify::unansweredOfferIsTakenAway()
{
    {
        const QMutexLocker locked(&m_service->lock);
        m_service->buttons = true;
    }
    QVERIFY(offerUndo(u"Varnoke: 1 renamed"_s, QString(), {}, std::chrono::milliseconds(100)));
    awaitUndoOffers();
    const QMutexLocker locked(&m_service->lock);
    QCOMPARE(m_service->received, QStringList{u"Varnoke: 1 renamed|"_s});
    // No button is left that nothing answers.
    QCOMPARE(m_service->closed, QList<uint>{1});
}

QTEST_GUILESS_MAIN(tst_Notify)
#include "tst_notify.moc"
