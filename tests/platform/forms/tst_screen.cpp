#include "platform/forms/screen.h"

#include <QCursor>
#include <QGuiApplication>
#include <QTest>
#include <QTimer>

using namespace platform;

namespace {

// How many override cursors are pushed, found by popping them all (and then pushing them back).
int overrideDepth()
{
    QList<QCursor> cursors;
    while (const QCursor *cursor = QGuiApplication::overrideCursor()) {
        cursors.prepend(*cursor);
        QGuiApplication::restoreOverrideCursor();
    }
    for (const QCursor &cursor : std::as_const(cursors))
        QGuiApplication::setOverrideCursor(cursor);
    return int(cursors.size());
}

} // namespace

class tst_Screen : public QObject
{
    Q_OBJECT

private slots:
    void pointerIsOneValueNotAStack();
    void doEventsRunsWhatIsWaiting();
};

void tst_Screen::pointerIsOneValueNotAStack()
{
    QCOMPARE(Screen::MousePointer(), 0);
    QVERIFY(!QGuiApplication::overrideCursor());

    Screen::setMousePointer(Screen::vbHourglass);
    Screen::setMousePointer(Screen::vbHourglass);
    QCOMPARE(Screen::MousePointer(), 11);
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QCOMPARE(overrideDepth(), 1);

    Screen::setMousePointer(3);
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::IBeamCursor);
    QCOMPARE(overrideDepth(), 1);

    // One setting of 0 brings back the windows' own pointers, however often 11 was set.
    Screen::setMousePointer(Screen::vbDefault);
    QCOMPARE(Screen::MousePointer(), 0);
    QCOMPARE(overrideDepth(), 0);
    Screen::setMousePointer(Screen::vbDefault);
    QCOMPARE(overrideDepth(), 0);
}

void tst_Screen::doEventsRunsWhatIsWaiting()
{
    bool ran = false;
    QTimer::singleShot(0, this, [&ran] { ran = true; });
    DoEvents();
    QVERIFY(ran);
}

QTEST_MAIN(tst_Screen)
#include "tst_screen.moc"
