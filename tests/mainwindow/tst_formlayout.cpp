#include "mainwindow/formlayout.h"
#include "mainwindow/frmrename.h"
#include "platform/forms/designscale.h"
#include "platform/forms/filelistbox.h"
#include "platform/forms/foldertreeview.h"
#include "platform/forms/textbox.h"
#include "support/testhive.h"
#include "support/windowcontrols.h"

#include <QApplication>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace platform;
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

// Pixels measured from the window pass through twips and back: a value may differ by one.
bool nearly(const QRect &actual, const QRect &expected)
{
    return qAbs(actual.x() - expected.x()) <= 1 && qAbs(actual.y() - expected.y()) <= 1
        && qAbs(actual.width() - expected.width()) <= 1
        && qAbs(actual.height() - expected.height()) <= 1;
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
    void twipsToPixels_data();
    void twipsToPixels();

    void initTestCase();
    void windowAtDesignSize();
    void windowGrowsWithTheDesktopFont_data();
    void windowGrowsWithTheDesktopFont();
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

void tst_FormLayout::twipsToPixels_data()
{
    QTest::addColumn<Move>("twips");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QRect>("pixels");

    QTest::newRow("15 twips a pixel at the design's font")
        << Move{60, 2025, 7755, 2550} << 1.0 << QRect(4, 135, 517, 170);
    // 10522.5 twips are 701.5 pixels: halves round away from zero.
    QTest::newRow("each value to the nearest pixel")
        << Move{10522.5, 7, 8, 0} << 1.0 << QRect(702, 0, 1, 0);
    QTest::newRow("half as large again for a font half as large again")
        << Move{60, 2025, 7755, 2550} << 1.5 << QRect(6, 203, 776, 255);
    QTest::newRow("twice the font, twice the pixels")
        << Move{45, 45, 4020, 1980} << 2.0 << QRect(6, 6, 536, 264);
}

void tst_FormLayout::twipsToPixels()
{
    QFETCH(Move, twips);
    QFETCH(double, scale);
    QFETCH(QRect, pixels);
    QCOMPARE(layout::pixelRect(twips, scale), pixels);
}

void tst_FormLayout::initTestCase()
{
    // The layout follows the desktop's font; these tests pin one.
    QApplication::setFont(QFont(u"DejaVu Sans"_s, 9));
}

void tst_FormLayout::windowAtDesignSize()
{
    frmRename window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const double s = window.designScale();
    QCOMPARE(window.centralWidget()->size(), window.designClientSize());
    QCOMPARE(window.designClientSize(), QSize(designPixels(7875, s), designPixels(4620, s)));
    // The worked example at the window's scale: 60, 2025; 4110, 45, 3720 x 1980; 45, 45, 4020 x
    // 1980.
    QVERIFY(nearly(fraControls(window)->geometry(), designRect(60, 2025, 7755, 2550, s)));
    QVERIFY(nearly(filFiles(window)->geometry(), designRect(4110, 45, 3720, 1980, s)));
    QVERIFY(nearly(FolderTreeview1(window)->geometry(), designRect(45, 45, 4020, 1980, s)));
}

void tst_FormLayout::windowGrowsWithTheDesktopFont_data()
{
    QTest::addColumn<int>("points");
    QTest::newRow("8 pt") << 8;
    QTest::newRow("11 pt") << 11;
    QTest::newRow("14 pt") << 14;
}

void tst_FormLayout::windowGrowsWithTheDesktopFont()
{
    QFETCH(int, points);
    const QFont before = QApplication::font();
    QApplication::setFont(QFont(u"DejaVu Sans"_s, points));
    frmRename window;
    QApplication::setFont(before);
    // The controls show the desktop's font at its size, not a smaller one of their own.
    QCOMPARE(fraControls(window)->font().pointSize(), points);
    QCOMPARE(txtNext(window)->font().pointSize(), points);
    // The design grows in proportion to the font: 8 points of this family are a little wider
    // than the design's font, and every 3 points more add about 3/8 of the design.
    const double s = window.designScale();
    QVERIFY2(s >= points / 8.0 && s <= points / 8.0 * 1.4, QByteArray::number(s));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.centralWidget()->size(), window.designClientSize());
    QCOMPARE(fraControls(window)->size(), designRect(60, 2025, 7755, 2550, s).size());
}

void tst_FormLayout::resizedWindow()
{
    frmRename window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QSize client = window.centralWidget()->size();
    const QRect panel = fraControls(window)->geometry();
    const QRect list = filFiles(window)->geometry();
    const QRect tree = FolderTreeview1(window)->geometry();
    window.resize(window.size() + QSize(67, 67));
    QTRY_COMPARE(window.centralWidget()->size(), client + QSize(67, 67));
    // The panel's centre moves by half, the list by all of it; the tree widens and both lengthen.
    QVERIFY(qAbs(fraControls(window)->x() - (panel.x() + 33.5)) <= 1);
    QCOMPARE(fraControls(window)->y(), panel.y() + 67);
    QCOMPARE(fraControls(window)->size(), panel.size());
    QCOMPARE(filFiles(window)->geometry(), list.translated(67, 0).adjusted(0, 0, 0, 67));
    QCOMPARE(FolderTreeview1(window)->geometry(), tree.adjusted(0, 0, 67, 67));
}

void tst_FormLayout::minimizedWindowMovesNothing()
{
    frmRename window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QSize panelSize = fraControls(window)->size();
    const int listWidth = filFiles(window)->width();
    const int margin = designPixels(layout::kMargin, window.designScale());
    window.setWindowState(Qt::WindowMinimized);
    QCOMPARE(window.WindowState(), layout::vbMinimized);

    const QRect panel(QPoint(1, 2), panelSize);
    const QRect list(5, 6, listWidth, 50);
    const QRect tree(9, 10, 20, 30);
    fraControls(window)->setGeometry(panel);
    filFiles(window)->setGeometry(list);
    FolderTreeview1(window)->setGeometry(tree);
    window.Form_Resize();
    window.centralWidget()->resize(900, 700);
    QCOMPARE(fraControls(window)->geometry(), panel);
    QCOMPARE(filFiles(window)->geometry(), list);
    QCOMPARE(FolderTreeview1(window)->geometry(), tree);

    // Restoring lays the window out again.
    window.setWindowState(Qt::WindowNoState);
    QCOMPARE(window.WindowState(), layout::vbNormal);
    QCOMPARE(filFiles(window)->x(), window.centralWidget()->width() - listWidth - margin);
    QCOMPARE(filFiles(window)->height(),
             window.centralWidget()->height() - panelSize.height() - 2 * margin);
    QCOMPARE(FolderTreeview1(window)->height(), filFiles(window)->height());
}

void tst_FormLayout::windowCannotBeMadeSmallerThanItsDesign()
{
    frmRename window;
    // Start-up installs the limit: the design at the window's scale.
    QVERIFY(window.Form_Load());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect list = filFiles(window)->geometry();
    window.resize(100, 100);
    QCOMPARE(window.centralWidget()->size(), window.designClientSize());
    QCOMPARE(filFiles(window)->geometry(), list);
}

QTEST_MAIN(tst_FormLayout)
#include "tst_formlayout.moc"
