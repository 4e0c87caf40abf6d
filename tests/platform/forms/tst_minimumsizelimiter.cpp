#include "platform/forms/minimumsizelimiter.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QTest>

using namespace platform;

class tst_MinimumSizeLimiter : public QObject
{
    Q_OBJECT

private slots:
    void keepsTheDesignClientSizePlusMenuBar();
    void windowWithoutMenuBar();
};

void tst_MinimumSizeLimiter::keepsTheDesignClientSizePlusMenuBar()
{
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("&File"));
    window.menuBar()->addMenu(QStringLiteral("&Help"));
    window.setCentralWidget(new QWidget);
    const QSize design(525, 308);
    window.resize(700, 500);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QSize before = window.minimumSize();

    auto limiter = std::make_unique<MinimumSizeLimiter>(&window, design);
    const int menuHeight = window.menuBar()->height();
    QVERIFY(menuHeight > 0);
    QCOMPARE(window.minimumSize(), QSize(525, 308 + menuHeight));

    window.resize(300, 200);
    QCOMPARE(window.size(), QSize(525, 308 + menuHeight));
    QVERIFY(window.centralWidget()->height() >= 308);
    window.resize(800, 600);
    QCOMPARE(window.size(), QSize(800, 600));

    // Once released the window may be sized freely again.
    limiter.reset();
    QCOMPARE(window.minimumSize(), before);
    window.resize(300, 200);
    QVERIFY(window.width() < 525);
}

void tst_MinimumSizeLimiter::windowWithoutMenuBar()
{
    QWidget window;
    MinimumSizeLimiter limiter(&window, QSize(250, 229));
    QCOMPARE(limiter.minimumClientSize(), QSize(250, 229));
    window.resize(10, 10);
    QCOMPARE(window.size(), QSize(250, 229));
}

QTEST_MAIN(tst_MinimumSizeLimiter)
#include "tst_minimumsizelimiter.moc"
