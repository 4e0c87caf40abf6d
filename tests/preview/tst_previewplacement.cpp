#include "preview/previewplacement.h"

#include <QTest>

namespace {

// The main window's frame at its design size with the desktop's usual font, and where its panel
// of controls lies in it when the window has that size: under the folders and the files, above
// the status line.
constexpr QSize kMainWindow(743, 505);

QRect mainAt(int x, int y)
{
    return {QPoint(x, y), kMainWindow};
}

QRect controlsOf(const QRect &main)
{
    return {main.x() + 14, main.y() + 236, 715, 225};
}

// A maximized main window keeps its panel's size, centred at the bottom of the window.
QRect controlsOfMaximized(const QRect &main)
{
    return {main.x() + (main.width() - 715) / 2, main.bottom() - 30 - 225 + 1, 715, 225};
}

// The preview's frame at the size it asks for, and the least it takes beside the window.
constexpr QSize kWanted(602, 445);
constexpr QSize kLeast(302, 209);

} // namespace

class tst_PreviewPlacement : public QObject
{
    Q_OBJECT

private slots:
    void placement_data();
    void placement();
    void mainWindowMakesRoom_data();
    void mainWindowMakesRoom();
};

void tst_PreviewPlacement::placement_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("mainWindow");
    QTest::addColumn<QRect>("controls");
    QTest::addColumn<QSize>("wanted");
    QTest::addColumn<QRect>("expected");

    const auto row = [](const char *name, QRect screen, QRect main, QRect controls, QRect expected,
                        QSize wanted = kWanted) {
        QTest::newRow(name) << screen << main << controls << wanted << expected;
    };

    // Logical sizes of the screens: 1600 x 1000 and 1366 x 768 at scales 1, 1.5 and 2.
    const QRect s1600(0, 0, 1600, 1000);
    const QRect s1600at15(0, 0, 1067, 667);
    const QRect s1600at2(0, 0, 800, 500);
    const QRect s1366(0, 0, 1366, 768);
    const QRect s1366at15(0, 0, 911, 512);
    const QRect s1366at2(0, 0, 683, 384);

    QRect main = mainAt(428, 247);
    row("1600x1000, window in the middle: on its right, as wide as the room there", s1600, main,
        controlsOf(main), QRect(1171, 247, 429, 445));
    main = mainAt(0, 0);
    row("1600x1000, window at the left edge: on its right at the size it wants", s1600, main,
        controlsOf(main), QRect(743, 0, 602, 445));
    main = mainAt(857, 100);
    row("1600x1000, window at the right edge: on its left", s1600, main, controlsOf(main),
        QRect(255, 100, 602, 445));
    main = mainAt(0, 455);
    row("a preview taller than the window is pulled up onto the room over a panel",
        QRect(0, 0, 1600, 960), main, controlsOf(main), QRect(743, 260, 602, 700), QSize(602, 700));
    main = mainAt(311, 131);
    row("1366x768, window in the middle: the 312 pixels on its right will do", s1366, main,
        controlsOf(main), QRect(1054, 131, 312, 445));
    main = mainAt(623, 0);
    row("1366x768, window at the right edge: on its left", s1366, main, controlsOf(main),
        QRect(21, 0, 602, 445));
    main = mainAt(140, 0);
    row("a screen turned upright, window at the top: below it", QRect(0, 0, 1024, 1280), main,
        controlsOf(main), QRect(140, 505, 602, 445));
    main = mainAt(140, 775);
    row("a screen turned upright, window at the bottom: above it", QRect(0, 0, 1024, 1280), main,
        controlsOf(main), QRect(140, 330, 602, 445));
    main = mainAt(1600 + 311, 131);
    row("a second screen right of the first: beside the window on its own screen",
        QRect(1600, 0, 1366, 768), main, controlsOf(main), QRect(2654, 131, 312, 445));

    // No side has room: over the main window, above its controls, as high as that room is.
    main = mainAt(162, 81);
    row("1600x1000 at scale 1.5: above the controls, level with the window", s1600at15, main,
        controlsOf(main), QRect(162, 0, 602, 317));
    main = mainAt(28, 0);
    row("1600x1000 at scale 2: above the controls", s1600at2, main, controlsOf(main),
        QRect(28, 0, 602, 236));
    main = mainAt(84, 3);
    row("1366x768 at scale 1.5: above the controls", s1366at15, main, controlsOf(main),
        QRect(84, 0, 602, 239));
    main = mainAt(0, 0);
    row("1366x768 at scale 2, window larger than the screen: above the controls", s1366at2, main,
        controlsOf(main), QRect(0, 0, 602, 236));
    main = s1600;
    row("maximized on 1600x1000: over the folders, next to the controls", s1600, main,
        controlsOfMaximized(main), QRect(0, 300, 602, 445));
    main = QRect(0, 27, 1366, 741);
    row("maximized under a top panel: below the panel, next to the controls",
        QRect(0, 27, 1366, 741), main, controlsOfMaximized(main), QRect(0, 68, 602, 445));
    main = mainAt(84, -200);
    row("window pushed up off the screen: too little room above its controls, so below them",
        s1366at15, main, controlsOf(main), QRect(84, 261, 602, 251));
    main = QRect(0, 0, 683, 384);
    row("controls that leave no room that fits: the largest room beside them", s1366at2, main,
        QRect(150, 100, 400, 250), QRect(0, 0, 602, 100));
}

void tst_PreviewPlacement::placement()
{
    QFETCH(QRect, screen);
    QFETCH(QRect, mainWindow);
    QFETCH(QRect, controls);
    QFETCH(QSize, wanted);
    QFETCH(QRect, expected);

    const QRect placed = previewPlacement({screen, mainWindow, controls, wanted, kLeast});
    QCOMPARE(placed, expected);
    // Whatever the room: wholly on the screen, clear of the controls, never larger than wanted.
    QVERIFY(screen.contains(placed));
    QVERIFY(!placed.intersects(controls));
    QVERIFY(placed.width() <= wanted.width() && placed.height() <= wanted.height());
}

void tst_PreviewPlacement::mainWindowMakesRoom_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("mainWindow");
    QTest::addColumn<QPoint>("moved"); // (-1, -1): stays
    const QPoint stays(-1, -1);
    const QRect s1600(0, 0, 1600, 1000);
    // 743 + 602 fit in 1600: the pair in the middle, 127 from each edge.
    QTest::newRow("centred on 1600: the pair in the middle")
        << s1600 << mainAt(428, 247) << QPoint(127, 247);
    QTest::newRow("room on the right already") << s1600 << mainAt(100, 50) << stays;
    QTest::newRow("room on the left already") << s1600 << mainAt(857, 50) << stays;
    // 1366 - 743 = 623 is enough for the wanted 602 beside a window 10 from the left.
    QTest::newRow("centred on 1366")
        << QRect(0, 0, 1366, 768) << mainAt(311, 131) << QPoint(10, 131);
    // 1100 - 743 = 357 beside a window at the edge: less than wanted, more than the least.
    QTest::newRow("a narrow screen: the window to its edge")
        << QRect(0, 0, 1100, 800) << mainAt(178, 100) << QPoint(0, 100);
    // 1000 - 743 = 257 is less than the least: moving buys nothing.
    QTest::newRow("too narrow to be worth it")
        << QRect(0, 0, 1000, 800) << mainAt(128, 100) << stays;
    QTest::newRow("a second screen to the right")
        << QRect(1600, 0, 1600, 1000) << mainAt(2028, 247) << QPoint(1727, 247);
}

void tst_PreviewPlacement::mainWindowMakesRoom()
{
    QFETCH(QRect, screen);
    QFETCH(QRect, mainWindow);
    QFETCH(QPoint, moved);
    const PreviewRoom room{screen, mainWindow, controlsOf(mainWindow), kWanted, kLeast};
    const std::optional<QPoint> answer = mainWindowMakingRoom(room);
    QCOMPARE(answer.value_or(QPoint(-1, -1)), moved);
    if (!answer)
        return;
    // Moved there, the window leaves the preview room beside it and stays on the screen.
    const QRect after(*answer, mainWindow.size());
    QVERIFY(screen.contains(after));
    PreviewRoom now = room;
    now.mainWindow = after;
    now.controls = controlsOf(after);
    const QRect placed = previewPlacement(now);
    QVERIFY(!placed.intersects(after));
    QCOMPARE(placed.width(), std::min(kWanted.width(), screen.width() - after.width()));
}

QTEST_MAIN(tst_PreviewPlacement)
#include "tst_previewplacement.moc"
