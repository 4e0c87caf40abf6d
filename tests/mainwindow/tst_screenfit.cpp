#include "mainwindow/frmrename.h"
#include "platform/forms/designscale.h"
#include "platform/runtime/vbsettings.h"
#include "support/testhive.h"
#include "support/windowcontrols.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// The room the window keeps for a window manager's frame before it knows it.
constexpr QSize kFrameRoom(8, 40);

QString describe(const QSize &size)
{
    return QString::number(size.width()) + u"x"_s + QString::number(size.height());
}

} // namespace

// The window on the screens of common laptops, each at the scales a desktop offers: whatever
// the desktop's font, the window and its smallest size fit in the room the screen leaves, with
// the design's proportions, and its controls inside it.
class tst_ScreenFit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void windowFitsItsScreen_data();
    void windowFitsItsScreen();
    void sizeFromALargerScreenIsCut();

private:
    // The window made and started on the named screen, as a user who last closed it there.
    std::unique_ptr<frmRename> windowOn(QScreen *screen, int points, QSize storedSize = {});
    QScreen *screenNamed(const QString &name) const;

    TestHive m_hive;
    QFont m_font;
};

void tst_ScreenFit::initTestCase()
{
    QVERIFY(m_hive.isValid());
    QCoreApplication::setApplicationName(u"Varnoke"_s);
    QCoreApplication::setOrganizationName(u"Varnoke Project"_s);
    m_font = QApplication::font();
    QCOMPARE(QGuiApplication::screens().size(), 6);
}

void tst_ScreenFit::cleanup()
{
    QApplication::setFont(m_font);
    DeleteSetting(u"Varnoke"_s, u"frmRename"_s);
}

QScreen *tst_ScreenFit::screenNamed(const QString &name) const
{
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen->name() == name)
            return screen;
    }
    return nullptr;
}

std::unique_ptr<frmRename> tst_ScreenFit::windowOn(QScreen *screen, int points, QSize storedSize)
{
    const QPoint corner = screen->availableGeometry().topLeft() + QPoint(10, 10);
    SaveSetting(u"Varnoke"_s, u"frmRename"_s, u"Left"_s, QString::number(corner.x() * 15));
    SaveSetting(u"Varnoke"_s, u"frmRename"_s, u"Top"_s, QString::number(corner.y() * 15));
    if (storedSize.isValid()) {
        SaveSetting(u"Varnoke"_s, u"frmRename"_s, u"Width"_s,
                    QString::number(storedSize.width() * 15));
        SaveSetting(u"Varnoke"_s, u"frmRename"_s, u"Height"_s,
                    QString::number(storedSize.height() * 15));
    }
    QApplication::setFont(QFont(u"DejaVu Sans"_s, points));
    auto window = std::make_unique<frmRename>();
    if (!window->Form_Load())
        return nullptr;
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    return window;
}

void tst_ScreenFit::windowFitsItsScreen_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<int>("points");
    for (const QScreen *screen : QGuiApplication::screens()) {
        for (int points : {9, 11, 14}) {
            QTest::addRow("%s, %d pt", qPrintable(screen->name()), points)
                << screen->name() << points;
        }
    }
}

void tst_ScreenFit::windowFitsItsScreen()
{
    QFETCH(QString, screen);
    QFETCH(int, points);
    QScreen *target = screenNamed(screen);
    QVERIFY(target);
    const std::unique_ptr<frmRename> window = windowOn(target, points);
    QVERIFY(window);
    QCOMPARE(window->screen(), target);
    const QSize room = target->availableGeometry().size();

    // The window and the smallest size it can be given, with room for a frame.
    const QSize outer = window->size() + kFrameRoom;
    QVERIFY2(outer.width() <= room.width() && outer.height() <= room.height(),
             qPrintable(describe(outer) + u" on "_s + describe(room)));
    const QSize smallest = window->minimumSize() + kFrameRoom;
    QVERIFY2(smallest.width() <= room.width() && smallest.height() <= room.height(),
             qPrintable(describe(smallest) + u" on "_s + describe(room)));

    // The design in its proportions at the window's scale, which is its font's.
    const double s = window->designScale();
    QCOMPARE(window->centralWidget()->size(), QSize(designPixels(7875, s), designPixels(4620, s)));
    QVERIFY(qAbs(s - designScale(fraControls(*window)->font())) < 1e-9);
    // The desktop's font where the design fits with it; a smaller one only where it does not.
    const bool shrunk = fraControls(*window)->font().pointSizeF() < points;
    const QSize designed = QSize(designPixels(7875, designScale(QFont(u"DejaVu Sans"_s, points))),
                                 designPixels(4620, designScale(QFont(u"DejaVu Sans"_s, points))))
        + QSize(0, window->menuBar()->height() + window->statusBar()->height()) + kFrameRoom;
    if (designed.width() <= room.width() && designed.height() <= room.height())
        QVERIFY(!shrunk);
    else
        QVERIFY(shrunk);

    // No indicator is cut: the style keeps its size when the font is made smaller.
    for (QAbstractButton *box : window->centralWidget()->findChildren<QAbstractButton *>()) {
        const auto *option = qobject_cast<QRadioButton *>(box);
        if (!option && !qobject_cast<QCheckBox *>(box))
            continue;
        const int indicator = box->style()->pixelMetric(option ? QStyle::PM_ExclusiveIndicatorHeight
                                                               : QStyle::PM_IndicatorHeight,
                                                        nullptr, box);
        QVERIFY2(box->height() >= indicator, qPrintable(box->objectName()));
    }

    // Every button is wholly inside the window, the status line under the panel.
    for (QPushButton *button : {cmdRename(*window), cmdClose(*window), cmdBrowse(*window)}) {
        const QRect inWindow(button->mapTo(window.get(), QPoint(0, 0)), button->size());
        QVERIFY2(window->rect().contains(inWindow), qPrintable(button->objectName()));
    }
    QVERIFY(window->statusBar()->geometry().top()
            >= fraControls(*window)
                   ->mapTo(window.get(), QPoint(0, fraControls(*window)->height()))
                   .y());
}

void tst_ScreenFit::sizeFromALargerScreenIsCut()
{
    // Closed last on a large monitor, opened now on the laptop's own screen.
    QScreen *laptop = screenNamed(u"1366x768 at 1"_s);
    QVERIFY(laptop);
    const std::unique_ptr<frmRename> window = windowOn(laptop, 9, QSize(2400, 1500));
    QVERIFY(window);
    const QRect room = laptop->availableGeometry();
    QVERIFY2(window->frameGeometry().width() <= room.width()
                 && window->frameGeometry().height() <= room.height(),
             qPrintable(describe(window->frameGeometry().size())));
}

int main(int argc, char *argv[])
{
    // The laptops' screens instead of the tests' one large screen.
    const QByteArray platform = QByteArray("offscreen:configfile=") + VARNOKE_TEST_SCREENS;
    qputenv("QT_QPA_PLATFORM", platform);
    QApplication app(argc, argv);
    tst_ScreenFit test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_screenfit.moc"
