#include "mainwindow/formlayout.h"
#include "mainwindow/frmrename.h"
#include "platform/forms/filelistbox.h"
#include "platform/forms/foldertreeview.h"
#include "support/testhive.h"

#include <QTest>

using layout::Move;
using layout::PanelAndList;
using layout::ResizeInput;

Q_DECLARE_METATYPE(ResizeInput)
Q_DECLARE_METATYPE(std::optional<PanelAndList>)

namespace {

constexpr double kPanelWidth = 7755;
constexpr double kPanelHeight = 2550;
constexpr double kListWidth = 3720;

ResizeInput input(int state, double width, double height)
{
    return {state, width, height, kPanelWidth, kPanelHeight, kListWidth};
}

PanelAndList moves(double panelLeft, double panelTop, Move list)
{
    return {panelLeft, panelTop, list};
}

} // namespace

namespace layout {

char *toString(const Move &move)
{
    return qstrdup(QByteArray("(" + QByteArray::number(move.left) + ", "
                              + QByteArray::number(move.top) + ", " + QByteArray::number(move.width)
                              + " x " + QByteArray::number(move.height) + ")")
                       .constData());
}

char *toString(const std::optional<PanelAndList> &moves)
{
    if (!moves)
        return qstrdup("no moves");
    QByteArray text = "panel at (" + QByteArray::number(moves->panelLeft) + ", "
        + QByteArray::number(moves->panelTop) + "), list ";
    char *list = toString(moves->list);
    text += list;
    delete[] list;
    return qstrdup(text.constData());
}

} // namespace layout

class tst_FormLayout : public QObject
{
    Q_OBJECT

private slots:
    void panelAndList_data();
    void panelAndList();
    void treeTakesTheRestOfTheWidth_data();
    void treeTakesTheRestOfTheWidth();
    void twipsToPixels();

    void windowAtDesignSize();
    void resizedWindow();
    void minimizedWindowMovesNothing();
    void windowCannotBeMadeSmallerThanItsDesign();

private:
    TestHive m_hive;
};

void tst_FormLayout::panelAndList_data()
{
    QTest::addColumn<ResizeInput>("in");
    QTest::addColumn<std::optional<PanelAndList>>("expected");

    QTest::newRow("design size gives the worked example")
        << input(layout::vbNormal, 7875, 4620)
        << std::optional(moves(60, 2025, {4110, 45, 3720, 1980}));
    QTest::newRow("1000 wider moves the list by 1000 and the panel by 500")
        << input(layout::vbNormal, 8875, 4620)
        << std::optional(moves(560, 2025, {5110, 45, 3720, 1980}));
    QTest::newRow("1000 higher lowers the panel and lengthens the list by 1000")
        << input(layout::vbNormal, 7875, 5620)
        << std::optional(moves(60, 3025, {4110, 45, 3720, 2980}));
    QTest::newRow("maximized: panel centred at the bottom, values unrounded")
        << input(layout::vbMaximized, 28800, 15000)
        << std::optional(moves(10522.5, 12405, {25035, 45, 3720, 12360}));
    QTest::newRow("minimized moves nothing")
        << input(layout::vbMinimized, 7875, 4620) << std::optional<PanelAndList>();
    QTest::newRow("minimized at a tiny size moves nothing either")
        << input(layout::vbMinimized, 0, 0) << std::optional<PanelAndList>();
    QTest::newRow("lower than the panel: the list gets height 0, not a negative one")
        << input(layout::vbNormal, 7875, 2000)
        << std::optional(moves(60, -595, {4110, 45, 3720, 0}));
    QTest::newRow("list height exactly 0 at panel plus margins")
        << input(layout::vbNormal, 7875, 2640) << std::optional(moves(60, 45, {4110, 45, 3720, 0}));
}

void tst_FormLayout::panelAndList()
{
    QFETCH(ResizeInput, in);
    QFETCH(std::optional<PanelAndList>, expected);
    QCOMPARE(layout::panelAndListMoves(in), expected);
}

void tst_FormLayout::treeTakesTheRestOfTheWidth_data()
{
    QTest::addColumn<double>("clientWidth");
    QTest::addColumn<double>("listHeight");
    QTest::addColumn<Move>("expected");

    QTest::newRow("design size") << 7875.0 << 1980.0 << Move{45, 45, 4020, 1980};
    QTest::newRow("1000 wider widens the tree by 1000")
        << 8875.0 << 1980.0 << Move{45, 45, 5020, 1980};
    QTest::newRow("as high as the list became, not as it was asked")
        << 7875.0 << 1965.0 << Move{45, 45, 4020, 1965};
    QTest::newRow("narrower than list and margins: width 0")
        << 3000.0 << 1980.0 << Move{45, 45, 0, 1980};
}

void tst_FormLayout::treeTakesTheRestOfTheWidth()
{
    QFETCH(double, clientWidth);
    QFETCH(double, listHeight);
    QFETCH(Move, expected);
    QCOMPARE(layout::treeMove(clientWidth, kListWidth, listHeight), expected);
}

void tst_FormLayout::twipsToPixels()
{
    QCOMPARE(layout::pixelRect({60, 2025, 7755, 2550}), QRect(4, 135, 517, 170));
    // 10522.5 twips are 701.5 pixels: halves round away from zero.
    QCOMPARE(layout::pixelRect({10522.5, 7, 8, 0}), QRect(702, 0, 1, 0));
}

void tst_FormLayout::windowAtDesignSize()
{
    frmRename window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.centralWidget()->size(), QSize(525, 308));
    // The worked example in pixels: 60, 2025; 4110, 45, 3720 x 1980; 45, 45, 4020 x 1980.
    QCOMPARE(window.fraControls->geometry(), QRect(4, 135, 517, 170));
    QCOMPARE(window.filFiles->geometry(), QRect(274, 3, 248, 132));
    QCOMPARE(window.FolderTreeview1->geometry(), QRect(3, 3, 268, 132));
}

void tst_FormLayout::resizedWindow()
{
    frmRename window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // 67 pixels are 1005 twips each way.
    window.resize(window.size() + QSize(67, 67));
    QTRY_COMPARE(window.centralWidget()->size(), QSize(592, 375));
    // The panel's centre moves by half: 562.5 twips, 37.5 pixels.
    QCOMPARE(window.fraControls->geometry(), QRect(38, 202, 517, 170));
    QCOMPARE(window.filFiles->geometry(), QRect(341, 3, 248, 199));
    QCOMPARE(window.FolderTreeview1->geometry(), QRect(3, 3, 335, 199));
}

void tst_FormLayout::minimizedWindowMovesNothing()
{
    frmRename window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.setWindowState(Qt::WindowMinimized);
    QCOMPARE(window.WindowState(), layout::vbMinimized);

    const QRect panel(1, 2, 517, 170);
    const QRect list(5, 6, 248, 50);
    const QRect tree(9, 10, 20, 30);
    window.fraControls->setGeometry(panel);
    window.filFiles->setGeometry(list);
    window.FolderTreeview1->setGeometry(tree);
    window.Form_Resize();
    window.centralWidget()->resize(600, 400);
    QCOMPARE(window.fraControls->geometry(), panel);
    QCOMPARE(window.filFiles->geometry(), list);
    QCOMPARE(window.FolderTreeview1->geometry(), tree);

    // Restoring lays the window out again.
    window.setWindowState(Qt::WindowNoState);
    QCOMPARE(window.WindowState(), layout::vbNormal);
    QCOMPARE(window.filFiles->x(), window.centralWidget()->width() - 248 - 3);
    QCOMPARE(window.filFiles->height(), window.centralWidget()->height() - 170 - 6);
    QCOMPARE(window.FolderTreeview1->height(), window.filFiles->height());
}

void tst_FormLayout::windowCannotBeMadeSmallerThanItsDesign()
{
    frmRename window;
    // Start-up installs the limit.
    QVERIFY(window.Form_Load());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.resize(100, 100);
    QCOMPARE(window.centralWidget()->size(), QSize(525, 308));
    QCOMPARE(window.filFiles->geometry(), QRect(274, 3, 248, 132));
}

QTEST_MAIN(tst_FormLayout)
#include "tst_formlayout.moc"
