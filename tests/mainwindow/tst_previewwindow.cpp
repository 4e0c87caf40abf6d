#include "mainwindow/frmrename.h"
#include "platform/forms/apptitle.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/twips.h"
#include "platform/runtime/vbsettings.h"
#include "preview/frmpreview.h"
#include "preview/planmodel.h"
#include "storedsettings.h"
#include "support/testhive.h"
#include "support/testtree.h"
#include "support/windowcontrols.h"

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace platform;

// The preview as the main window opens it: where it goes on the screen, and what it shows after
// a batch and after its undo.
class tst_PreviewWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void placedWhereTheUserLeftItOrBesideTheWindow_data();
    void placedWhereTheUserLeftItOrBesideTheWindow();
    void showsThePlanOfNowAfterABatchAndItsUndo();

private:
    void startWindow();
    frmPreview *openPreview();
    // The names the list has selected, in list order: the files a batch would take now.
    QStringList selectedNames() const;
    // The files of the folder the batch renames in, sorted.
    QStringList files() const;

    std::unique_ptr<TestHive> m_hive;
    std::unique_ptr<TestTree> m_tree;
    std::unique_ptr<frmRename> m_window;
    MsgBoxHandler m_previous;
    QStringList m_boxes;
};

void tst_PreviewWindow::initTestCase()
{
    stored::nameTheProgram();
}

void tst_PreviewWindow::init()
{
    m_hive = std::make_unique<TestHive>();
    m_tree = std::make_unique<TestTree>();
    // A journal of the test's own, for the undo.
    qputenv("XDG_STATE_HOME", QFile::encodeName(m_tree->path(u"state"_s)));
    m_boxes.clear();
    m_previous = setMsgBoxHandler([this](const QString &prompt, int, const QString &) {
        m_boxes.append(prompt);
        return vbOK;
    });
}

void tst_PreviewWindow::cleanup()
{
    m_window.reset();
    setMsgBoxHandler(std::move(m_previous));
    m_tree.reset();
    m_hive.reset();
}

void tst_PreviewWindow::startWindow()
{
    m_window = std::make_unique<frmRename>();
    QVERIFY(m_window->Form_Load());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

frmPreview *tst_PreviewWindow::openPreview()
{
    mnuViewPreview(*m_window)->trigger();
    frmPreview *preview = m_window->preview();
    if (!preview || !QTest::qWaitForWindowExposed(preview))
        return nullptr;
    return preview;
}

QStringList tst_PreviewWindow::selectedNames() const
{
    QStringList names;
    for (qint32 index : filFiles(*m_window)->selectedIndexes32())
        names << filFiles(*m_window)->List(index);
    return names;
}

QStringList tst_PreviewWindow::files() const
{
    return QDir(m_tree->path(u"f"_s)).entryList(QDir::Files, QDir::Name);
}

void tst_PreviewWindow::placedWhereTheUserLeftItOrBesideTheWindow_data()
{
    // The stored frame, in pixels, on the test's screen; none for a first opening.
    QTest::addColumn<QRect>("stored");
    QTest::addColumn<bool>("respected");
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();

    QTest::newRow("first opening: beside the window") << QRect() << false;
    QTest::newRow("a place on the screen is the user's own") << QRect(40, 30, 500, 300) << true;
    QTest::newRow("a place on a screen that is gone: beside the window")
        << QRect(screen.right() + 100, 100, 500, 300) << false;
    QTest::newRow("a size from a larger screen: beside the window")
        << QRect(0, 0, screen.width() + 400, screen.height() + 300) << false;
}

void tst_PreviewWindow::placedWhereTheUserLeftItOrBesideTheWindow()
{
    QFETCH(QRect, stored);
    QFETCH(bool, respected);

    if (!stored.isNull()) {
        const auto twips = [](int pixels) { return QString::number(twipsFromPixels(pixels)); };
        SaveSetting(AppTitle(), u"frmPreview"_s, u"Left"_s, twips(stored.x()));
        SaveSetting(AppTitle(), u"frmPreview"_s, u"Top"_s, twips(stored.y()));
        SaveSetting(AppTitle(), u"frmPreview"_s, u"Width"_s, twips(stored.width()));
        SaveSetting(AppTitle(), u"frmPreview"_s, u"Height"_s, twips(stored.height()));
    }
    startWindow();
    frmPreview *preview = openPreview();
    QVERIFY(preview);

    if (respected) {
        QTRY_COMPARE(preview->frameGeometry(), stored);
        return;
    }
    // Beside the window, or over it where the screen has no room beside it: wholly on the
    // screen and never over its controls, Rename and Exit among them.
    const QRect room = m_window->screen()->availableGeometry();
    const QRect frame = preview->frameGeometry();
    QVERIFY2(
        room.contains(frame),
        qPrintable(
            u"%1,%2 %3x%4"_s.arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())));
    const QWidget *controls = fraControls(*m_window);
    QVERIFY(!frame.intersects(QRect(controls->mapToGlobal(QPoint(0, 0)), controls->size())));
    for (const QWidget *button : {static_cast<QWidget *>(cmdRename(*m_window)),
                                  static_cast<QWidget *>(cmdClose(*m_window))}) {
        QVERIFY(!frame.intersects(QRect(button->mapToGlobal(QPoint(0, 0)), button->size())));
    }
}

void tst_PreviewWindow::showsThePlanOfNowAfterABatchAndItsUndo()
{
    m_tree->create({u"f/a.jpg"_s, u"f/b.jpg"_s, u"f/c.jpg"_s});
    startWindow();
    FolderTreeview1(*m_window)->setSelectedPath(m_tree->path(u"f"_s));
    filFiles(*m_window)->selectItems({0, 1});
    cmbStub(*m_window)->setText(u"Holiday"_s);
    frmPreview *preview = openPreview();
    QVERIFY(preview);
    QCOMPARE(preview->model()->currentNames(), (QStringList{u"a.jpg"_s, u"b.jpg"_s}));
    QVERIFY(preview->lblResult->isHidden());

    // After the batch: what it did, above what a batch would do now. The list was read again,
    // so the rows are those of its selection now, never the names the files had.
    cmdRename(*m_window)->click();
    QCOMPARE(files(), (QStringList{u"Holiday001.jpg"_s, u"Holiday002.jpg"_s, u"c.jpg"_s}));
    QVERIFY(preview->isVisible());
    QVERIFY(preview->lblResult->isVisible());
    QCOMPARE(preview->lblResult->text(), u"2 renamed"_s);
    QCOMPARE(preview->model()->currentNames(), selectedNames());
    QCOMPARE(preview->model()->stage(), PlanStage::Planned);

    // The next change takes the line away. In list order: c.jpg, Holiday001.jpg, Holiday002.jpg;
    // the first renamed file would keep its name now.
    filFiles(*m_window)->selectItems({1});
    QTRY_COMPARE(preview->model()->currentNames(), QStringList{u"Holiday001.jpg"_s});
    QVERIFY(preview->lblResult->isHidden());
    QCOMPARE(preview->lblCounts->text(), u"1 file: 1 unchanged"_s);

    // After the undo (Ctrl+Z in the window): the same, with the old names back.
    QVERIFY(mnuFileUndo(*m_window)->isEnabled());
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QTest::keyClick(m_window->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
    QTRY_COMPARE(files(), (QStringList{u"a.jpg"_s, u"b.jpg"_s, u"c.jpg"_s}));
    QCOMPARE(preview->lblResult->text(), u"Undone: 2 files restored"_s);
    QVERIFY(preview->lblResult->isVisible());
    QCOMPARE(preview->model()->currentNames(), selectedNames());
    for (const QString &name : preview->model()->currentNames())
        QVERIFY2(QFile::exists(m_tree->path(u"f/"_s + name)), qPrintable(name));
    QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join(u'\n')));
}

QTEST_MAIN(tst_PreviewWindow)
#include "tst_previewwindow.moc"
