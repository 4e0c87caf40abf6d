#include "dialogs/frmabout.h"
#include "mainwindow/frmrename.h"
#include "mainwindow/storedsettings.h"
#include "platform/forms/checkbox.h"
#include "platform/forms/combobox.h"
#include "platform/forms/filelistbox.h"
#include "platform/forms/foldertreeview.h"
#include "platform/forms/msgboxrecorder.h"
#include "platform/forms/optionbuttonarray.h"
#include "support/testhive.h"
#include "support/testtree.h"
#include "support/windowcontrols.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace platform;

// Shut-down: everything the window saves when it closes, the two commands that clear a history,
// and the About command.
class tst_Shutdown : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void closingSavesEverything();
    void savedDuplicateIsTheLastOneClicked_data();
    void savedDuplicateIsTheLastOneClicked();
    void closingGoesOnWhenNothingCanBeSaved();
    void clearNameHistoryLeavesKeysAboveTheCount();
    void clearDirectoryHistoryThenClose();
    void aboutShowsTheAboutBoxModally();

private:
    void start();
    QStringList entries(const ComboBox *box) const;
    static QStringList storedHistory(const QString &word, int upTo);

    std::unique_ptr<TestHive> m_hive;
    std::unique_ptr<TestTree> m_tree;
    std::unique_ptr<frmRename> m_window;
    std::unique_ptr<MsgBoxRecorder> m_boxes;
};

void tst_Shutdown::initTestCase()
{
    stored::nameTheProgram();
}

void tst_Shutdown::init()
{
    m_hive = std::make_unique<TestHive>();
    m_boxes = std::make_unique<MsgBoxRecorder>();
    m_tree = std::make_unique<TestTree>();
    m_tree->create({u"f/a.jpg"_s, u"g/"_s});
}

void tst_Shutdown::cleanup()
{
    m_window.reset();
    QVERIFY(m_boxes->boxes().isEmpty());
    m_boxes.reset();
    m_tree.reset();
    m_hive.reset();
}

void tst_Shutdown::start()
{
    m_window = std::make_unique<frmRename>();
    QVERIFY(m_window->Form_Load());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

QStringList tst_Shutdown::entries(const ComboBox *box) const
{
    QStringList list;
    for (int i = 0; i < box->ListCount(); ++i)
        list.append(box->List(i));
    return list;
}

// The values of word0 to word<upTo - 1>; "-" for one that is not stored.
QStringList tst_Shutdown::storedHistory(const QString &word, int upTo)
{
    QStringList values;
    for (int n = 0; n < upTo; ++n)
        values.append(stored::value(word + QString::number(n)).value_or(u"-"_s));
    return values;
}

void tst_Shutdown::closingSavesEverything()
{
    start();
    frmRename &w = *m_window;
    const QString folder = m_tree->path(u"f"_s);
    FolderTreeview1(w)->setSelectedPath(folder);
    cmbStub(w)->setText(u"Holiday"_s);
    cmbTarget(w)->setText(m_tree->path(u"g"_s));
    chkMove(w)->setValue(CheckBox::vbChecked);
    QStringList stubs;
    for (int n = 0; n < 20; ++n) {
        stubs.append(u"Stub %1"_s.arg(n));
        cmbStub(w)->AddItem(stubs.constLast());
    }
    cmbTarget(w)->AddItem(m_tree->path(u"g"_s));
    cmbTarget(w)->AddItem(u"/srv"_s);
    cmbMask(w)->AddItem(u"*.jpg"_s);

    // The menu's Exit closes the window as the Exit button does, through its unload.
    mnuFileExit(w)->trigger();
    QVERIFY(!w.isVisible());

    QCOMPARE(stored::value(u"CurrentDir"_s), folder);
    // No option was clicked: the recorded index is empty, and stored empty.
    QCOMPARE(stored::value(u"Duplicate"_s), QString());
    QCOMPARE(stored::value(u"LastStub"_s), u"Holiday"_s);
    QCOMPARE(stored::value(u"Dir"_s), m_tree->path(u"g"_s));
    QCOMPARE(stored::value(u"Move"_s), u"1"_s);
    QCOMPARE(storedHistory(u"Stub"_s, 21), stubs + QStringList{u"-"_s});
    QCOMPARE(storedHistory(u"Target"_s, 3), (QStringList{m_tree->path(u"g"_s), u"/srv"_s, u"-"_s}));
    QCOMPARE(storedHistory(u"Mask"_s, 2), (QStringList{u"*.jpg"_s, u"-"_s}));
    QCOMPARE(stored::value(u"WindowState"_s, stored::positionKey()), u"0"_s);
    QVERIFY(stored::value(u"Width"_s, stored::positionKey()).has_value());
    // The limiter has let go of the window.
    QCOMPARE(w.minimumSize(), QSize(0, 0));

    // The next start reads back what was saved, fifteen stubs at most.
    start();
    QCOMPARE(FolderTreeview1(*m_window)->SelectedPath(), folder);
    QVERIFY((*optDuplicate(*m_window))(1)->Value());
    QCOMPARE(cmbStub(*m_window)->Text(), u"Holiday"_s);
    QCOMPARE(chkMove(*m_window)->Value(), CheckBox::vbChecked);
    QCOMPARE(entries(cmbStub(*m_window)), stubs.first(15));
    QCOMPARE(entries(cmbTarget(*m_window)), (QStringList{m_tree->path(u"g"_s), u"/srv"_s}));
    QCOMPARE(entries(cmbMask(*m_window)), QStringList{u"*.jpg"_s});
}

void tst_Shutdown::savedDuplicateIsTheLastOneClicked_data()
{
    QTest::addColumn<QString>("restored"); // empty: nothing stored
    QTest::addColumn<int>("clicked"); // -1: none
    QTest::addColumn<QString>("saved");

    QTest::newRow("a restored 1 is not clicked and saves empty") << u"1"_s << -1 << QString();
    QTest::newRow("a restored 2 saves 2") << u"2"_s << -1 << u"2"_s;
    QTest::newRow("the option clicked last is saved") << u"2"_s << 0 << u"0"_s;
    QTest::newRow("clicking Next available saves 1") << u"0"_s << 1 << u"1"_s;
}

void tst_Shutdown::savedDuplicateIsTheLastOneClicked()
{
    QFETCH(QString, restored);
    QFETCH(int, clicked);
    QFETCH(QString, saved);

    QVERIFY(stored::put(u"Duplicate"_s, restored));
    start();
    if (clicked >= 0)
        QTest::mouseClick((*optDuplicate(*m_window))(clicked), Qt::LeftButton);
    m_window->close();
    QCOMPARE(stored::value(u"Duplicate"_s), saved);
}

void tst_Shutdown::closingGoesOnWhenNothingCanBeSaved()
{
    start();
    // A file where the settings folder belongs: every save fails.
    QVERIFY(TestHive::write(m_hive->userFolder(), "not a folder"));
    cmbStub(*m_window)->AddItem(u"Holiday"_s);
    m_window->close();
    QVERIFY(!m_window->isVisible());
    QCOMPARE(m_window->minimumSize(), QSize(0, 0));
    QCOMPARE(TestHive::read(m_hive->userFolder()), QByteArray("not a folder"));
}

void tst_Shutdown::clearNameHistoryLeavesKeysAboveTheCount()
{
    QStringList written;
    for (int n = 0; n < 20; ++n) {
        written.append(u"s%1"_s.arg(n));
        QVERIFY(stored::put(u"Stub%1"_s.arg(n), written.constLast()));
    }
    QVERIFY(stored::put(u"LastStub"_s, u"s3"_s));
    QVERIFY(stored::put(u"Target0"_s, u"/srv"_s));
    start();
    QCOMPARE(cmbStub(*m_window)->ListCount(), 15);

    mnuFileClearNameHistory(*m_window)->trigger();
    // The fifteen keys listed are gone; those the list never held stay.
    QCOMPARE(storedHistory(u"Stub"_s, 20), QStringList(15, u"-"_s) + written.sliced(15));
    QCOMPARE(cmbStub(*m_window)->ListCount(), 0);
    QCOMPARE(cmbStub(*m_window)->Text(), QString());
    // The name box's text and the other history are left to the next save.
    QCOMPARE(stored::value(u"LastStub"_s), u"s3"_s);
    QCOMPARE(storedHistory(u"Target"_s, 1), QStringList{u"/srv"_s});

    m_window->close();
    QCOMPARE(stored::value(u"LastStub"_s), QString());
    QCOMPARE(storedHistory(u"Stub"_s, 20), QStringList(15, u"-"_s) + written.sliced(15));

    // Reading stops at the missing Stub0.
    start();
    QCOMPARE(cmbStub(*m_window)->ListCount(), 0);
    QCOMPARE(cmbStub(*m_window)->Text(), QString());
    QCOMPARE(entries(cmbTarget(*m_window)), QStringList{u"/srv"_s});
}

void tst_Shutdown::clearDirectoryHistoryThenClose()
{
    for (int n = 0; n < 5; ++n)
        QVERIFY(stored::put(u"Target%1"_s.arg(n), u"/t%1"_s.arg(n)));
    QVERIFY(stored::put(u"Dir"_s, u"/t0"_s));
    QVERIFY(stored::put(u"Stub0"_s, u"Holiday"_s));
    start();
    QCOMPARE(cmbTarget(*m_window)->ListCount(), 5);
    QCOMPARE(cmbTarget(*m_window)->Text(), u"/t0"_s);

    mnuFileClearDirectoryHistory(*m_window)->trigger();
    QCOMPARE(storedHistory(u"Target"_s, 5), QStringList(5, u"-"_s));
    QCOMPARE(cmbTarget(*m_window)->ListCount(), 0);
    QCOMPARE(cmbTarget(*m_window)->Text(), QString());
    QCOMPARE(storedHistory(u"Stub"_s, 1), QStringList{u"Holiday"_s});

    m_window->close();
    QCOMPARE(stored::value(u"Dir"_s), QString());
    QCOMPARE(storedHistory(u"Target"_s, 5), QStringList(5, u"-"_s));

    start();
    QCOMPARE(cmbTarget(*m_window)->ListCount(), 0);
    QCOMPARE(cmbTarget(*m_window)->Text(), QString());
    QCOMPARE(entries(cmbStub(*m_window)), QStringList{u"Holiday"_s});
}

void tst_Shutdown::aboutShowsTheAboutBoxModally()
{
    start();
    QString title;
    bool wasModal = false;
    QTimer::singleShot(0, this, [&] {
        auto *about = qobject_cast<frmAbout *>(QApplication::activeModalWidget());
        if (!about) {
            // Whatever came up instead must not keep the test waiting.
            if (auto *other = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                other->reject();
            return;
        }
        title = about->windowTitle();
        wasModal = about->isModal();
        about->cmdOK->click();
    });
    mnuHelpAbout(*m_window)->trigger();
    // Back from the box only once it was closed.
    QCOMPARE(title, u"About Varnoke"_s);
    QVERIFY(wasModal);
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(m_window->isVisible());
}

QTEST_MAIN(tst_Shutdown)
#include "tst_shutdown.moc"
