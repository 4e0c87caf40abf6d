#include "mainwindow/notify.h"

#include "journal/batchjournal.h"
#include "journal/undomark.h"
#include "mainwindow/undosummary.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QEventLoop>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

#include <algorithm>
#include <utility>

namespace {

QString service()
{
    return QStringLiteral("org.freedesktop.Notifications");
}

QString objectPath()
{
    return QStringLiteral("/org/freedesktop/Notifications");
}

QDBusMessage notificationsCall(const QString &method)
{
    return QDBusMessage::createMethodCall(service(), objectPath(), service(), method);
}

QDBusMessage notifyCall(const QString &summary, const QString &body, const QStringList &actions)
{
    QDBusMessage call = notificationsCall(QStringLiteral("Notify"));
    // The icon and the desktop entry are installed under the application's id: the server shows
    // that icon, and may group the message with the program by the entry.
    const QString appId = QStringLiteral("io.github.varnoke.Varnoke");
    call << QStringLiteral("Varnoke") << quint32(0) << appId << summary << body << actions
         << QVariantMap{{QStringLiteral("desktop-entry"), appId}} << qint32(-1);
    return call;
}

// A call the program may end right after: sent and answered before it does, or given up after
// a second.
constexpr int kCallTimeout = 1000;

QString undoKey()
{
    return QStringLiteral("undo");
}

// A message with an Undo button, from showing it to its end. The service sends the button's
// press and the message's closing to the connection that showed it alone.
class UndoOffer : public QObject
{
    Q_OBJECT
public:
    UndoOffer(OfferedBatch batch, QObject *parent)
        : QObject(parent)
        , m_batch(std::move(batch))
    {
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            closeMessage();
            finish();
        });
    }

    bool show(const QString &summary, const QString &body, std::chrono::milliseconds wait);
    bool isOver() const { return m_over; }

signals:
    void over();

private slots:
    void actionInvoked(uint id, const QString &key);
    void notificationClosed(uint id, uint reason);

private:
    // Connects (or with false, disconnects) the service's two signals.
    bool listen(bool on);
    void closeMessage();
    void finish();
    // Undoes the batch where it is still the one Undo Last Batch would take.
    UndoSummary undoOfferedBatch() const;

    OfferedBatch m_batch;
    QDBusConnection m_bus = QDBusConnection::sessionBus();
    uint m_id = 0;
    bool m_answered = false; // its Undo was pressed
    bool m_over = false;
    QTimer m_timer;
};

bool UndoOffer::listen(bool on)
{
    const auto signal = [this, on](const char *name, const char *slot) {
        return on
            ? m_bus.connect(service(), objectPath(), service(), QLatin1String(name), this, slot)
            : m_bus.disconnect(service(), objectPath(), service(), QLatin1String(name), this, slot);
    };
    const bool action = signal("ActionInvoked", SLOT(actionInvoked(uint, QString)));
    const bool closed = signal("NotificationClosed", SLOT(notificationClosed(uint, uint)));
    return action && closed;
}

bool UndoOffer::show(const QString &summary, const QString &body, std::chrono::milliseconds wait)
{
    if (!m_bus.isConnected())
        return false;
    const QDBusReply<QStringList> capabilities = m_bus.call(
        notificationsCall(QStringLiteral("GetCapabilities")), QDBus::Block, kCallTimeout);
    if (!capabilities.isValid() || !capabilities.value().contains(QStringLiteral("actions")))
        return false;
    // Heard before the message is shown: a service may close it at once.
    if (!listen(true)) {
        listen(false);
        return false;
    }
    const QDBusReply<uint> id = m_bus.call(notifyCall(summary, body, {undoKey(), tr("Undo")}),
                                           QDBus::Block, kCallTimeout);
    if (!id.isValid()) {
        listen(false);
        return false;
    }
    m_id = id.value();
    m_timer.start(wait);
    return true;
}

void UndoOffer::actionInvoked(uint id, const QString &key)
{
    if (m_answered || m_over || id != m_id || key != undoKey())
        return;
    // A second press while the undo runs is no second undo.
    m_answered = true;
    m_timer.stop();
    listen(false);
    // Most services take the message away when its button is pressed; one that keeps it would
    // leave a button that nothing answers any more.
    closeMessage();
    UndoSummary told;
    try {
        told = undoOfferedBatch();
    } catch (...) {
        told.line = tr("The undo stopped on an unexpected error.");
    }
    notifyDesktop(tr("Varnoke: %1").arg(told.line), told.details);
    finish();
}

void UndoOffer::notificationClosed(uint id, uint reason)
{
    Q_UNUSED(reason);
    if (!m_answered && id == m_id)
        finish();
}

void UndoOffer::closeMessage()
{
    QDBusMessage call = notificationsCall(QStringLiteral("CloseNotification"));
    call << m_id;
    m_bus.call(call, QDBus::Block, kCallTimeout);
}

void UndoOffer::finish()
{
    if (std::exchange(m_over, true))
        return;
    m_timer.stop();
    listen(false);
    emit over();
}

UndoSummary UndoOffer::undoOfferedBatch() const
{
    BatchJournal journal(m_batch.journalDirectory);
    const QList<JournalBatch> listed = journal.batches();
    const auto isOffered = [this](const JournalBatch &batch) {
        return batch.path == m_batch.path && batch.pid == m_batch.pid;
    };
    const auto offered = std::find_if(listed.cbegin(), listed.cend(), isOffered);
    const auto nothing = [](const QString &why) {
        return UndoSummary{tr("Nothing was undone: %1.").arg(why), {}};
    };
    if (!journal.refusal().isEmpty())
        return nothing(journal.refusal());
    if (offered == listed.cend())
        return nothing(tr("the batch is no longer in the journal"));
    if (offered->undone)
        return nothing(tr("the batch was undone already"));
    const QString newer = tr("a newer batch has been renamed since this one");
    // Undo Last Batch passes over a batch still running, but that one is newer all the same.
    if (std::any_of(listed.cbegin(), offered, [](const JournalBatch &batch) {
            return !batch.undone && batch.state == JournalBatch::State::Running;
        }))
        return nothing(newer);
    const UndoRun run = undoNewestBatch(journal, listed, isOffered);
    if (run.undone)
        return undoSummary(run.report, *run.batch, run.recorded);
    if (!run.batch && !journal.refusal().isEmpty())
        return nothing(journal.refusal());
    // Picked instead: a newer batch, or an older one where every file of this batch was back at
    // its old name already.
    const bool newerPicked = run.batch
        && std::any_of(listed.cbegin(), offered,
                       [&run](const JournalBatch &batch) { return batch.path == run.batch->path; });
    return nothing(newerPicked ? newer : tr("its files are back at their old names already"));
}

} // namespace

void notifyDesktop(const QString &summary, const QString &body)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    bus.call(notifyCall(summary, body, {}), QDBus::Block, kCallTimeout);
}

bool offerUndo(const QString &summary, const QString &body, const OfferedBatch &batch,
               std::chrono::milliseconds wait)
{
    // The offer belongs to the application, not to the window: it outlives the window.
    auto *offer = new UndoOffer(batch, QCoreApplication::instance());
    if (offer->show(summary, body, wait))
        return true;
    delete offer;
    return false;
}

void awaitUndoOffers()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    for (UndoOffer *offer : app->findChildren<UndoOffer *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!offer->isOver()) {
            QEventLoop loop;
            QObject::connect(offer, &UndoOffer::over, &loop, &QEventLoop::quit);
            loop.exec();
        }
        delete offer;
    }
}

#include "notify.moc"
