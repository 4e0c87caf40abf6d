#include "mainwindow/frmrename.h"
#include "mainwindow/storedsettings.h"
#include "platform/files/pathname.h"
#include "platform/forms/checkbox.h"
#include "platform/forms/combobox.h"
#include "platform/forms/filelistbox.h"
#include "platform/forms/foldertreeview.h"
#include "platform/forms/formenabled.h"
#include "platform/forms/msgboxrecorder.h"
#include "platform/forms/optionbuttonarray.h"
#include "platform/forms/screen.h"
#include "support/specialentries.h"
#include "support/testhive.h"
#include "support/testtree.h"
#include "support/windowcontrols.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace platform;

using Settings = QList<std::pair<QString, QString>>;

// Start-up: the options and histories restored from the settings, and the window opened on the
// folder or the files that the command line names.
class tst_Startup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void freshStartShowsTheDesignDefaults();
    void storedSettingsAreRestored();
    void badStoredValuesArePassedOver_data();
    void badStoredValuesArePassedOver();
    void historiesReadAtMostFifteenEntries();
    void historyEndsAtTheFirstMissingEntry_data();
    void historyEndsAtTheFirstMissingEntry();

    void folderOnTheCommandLineSelectsAllItsFiles_data();
    void folderOnTheCommandLineSelectsAllItsFiles();
    void filesOnTheCommandLine_data();
    void filesOnTheCommandLine();
    void missingFirstItemEndsStartUp_data();
    void missingFirstItemEndsStartUp();

private:
    void store(const Settings &settings);
    bool start(const QStringList &items = QStringList());
    // The items with %1 replaced by the tree's root.
    QStringList rooted(QStringList items) const;
    QStringList entries(const ComboBox *box) const;
    QStringList selectedNames() const;

    std::unique_ptr<TestHive> m_hive;
    std::unique_ptr<TestTree> m_tree;
    std::unique_ptr<frmRename> m_window;
    std::unique_ptr<MsgBoxRecorder> m_boxes;
};

void tst_Startup::initTestCase()
{
    stored::nameTheProgram();
}

void tst_Startup::init()
{
    m_hive = std::make_unique<TestHive>();
    m_boxes = std::make_unique<MsgBoxRecorder>();
    m_tree = std::make_unique<TestTree>();
    m_tree->create({u"My Photos/b.JPG"_s,
                    u"My Photos/a.jpg"_s,
                    u"My Photos/notes.txt"_s,
                    u"My Photos/.hidden.jpg"_s,
                    u"My Photos/sub/"_s,
                    u"f/a.jpg"_s,
                    u"f/b.jpg"_s,
                    u"f/c.jpg"_s,
                    u"f/with blank.jpg"_s,
                    u"f/.h.jpg"_s,
                    u"f/photos-backup.tar"_s,
                    u"f/data.csv"_s,
                    u"f/sub/a.jpg"_s,
                    u"f/Photos/"_s,
                    u"g/c.jpg"_s,
                    u"g/only.jpg"_s,
                    u"g/b"_s,
                    u"other/x.jpg"_s,
                    u"My \"Photos\"/q.jpg"_s,
                    u"f/.cache/b.jpg"_s,
                    u"f/.cache/d.jpg"_s,
                    u"t/a.jpg"_s,
                    u"t/A.jpg"_s,
                    u"t/My \"best\" photo.jpg"_s,
                    u"t/My best photo.jpg"_s,
                    u"t/\"q.jpg"_s});
    QVERIFY(QFile::link(m_tree->path(u"My Photos"_s), m_tree->path(u"linked"_s)));
    QVERIFY(special::makeLink("nowhere", m_tree->path(u"f/data"_s)));
    QVERIFY(special::makeFifo(m_tree->path(u"f/pipe.jpg"_s)));
    // A name that is not UTF-8, as an old camera writes it.
    const QByteArray latin1Name = QFile::encodeName(m_tree->path(u"t"_s)) + "/caf\xe9.jpg";
    const int fd = ::open(latin1Name.constData(), O_CREAT | O_WRONLY, 0644);
    QVERIFY(fd >= 0);
    ::close(fd);
}

void tst_Startup::cleanup()
{
    m_window.reset();
    // Start-up never shows a message.
    QVERIFY(m_boxes->boxes().isEmpty());
    m_boxes.reset();
    m_tree.reset();
    m_hive.reset();
}

void tst_Startup::store(const Settings &settings)
{
    for (const auto &[name, value] : settings)
        QVERIFY(stored::put(name, value));
}

bool tst_Startup::start(const QStringList &items)
{
    m_window = std::make_unique<frmRename>(items);
    return m_window->Form_Load();
}

QStringList tst_Startup::rooted(QStringList items) const
{
    for (QString &item : items)
        item = item.arg(m_tree->root());
    return items;
}

QStringList tst_Startup::entries(const ComboBox *box) const
{
    QStringList list;
    for (int i = 0; i < box->ListCount(); ++i)
        list.append(box->List(i));
    return list;
}

QStringList tst_Startup::selectedNames() const
{
    QStringList names;
    for (qint32 i : filFiles(*m_window)->selectedIndexes32())
        names.append(filFiles(*m_window)->List(i));
    return names;
}

void tst_Startup::freshStartShowsTheDesignDefaults()
{
    QVERIFY(start());
    frmRename &w = *m_window;
    // With no folder of a last run the tree and the list start in the home folder.
    QVERIFY(!homeFolder().isEmpty());
    QCOMPARE(FolderTreeview1(w)->SelectedPath(), homeFolder());
    QCOMPARE(filFiles(w)->Path(), homeFolder());
    QVERIFY((*optDuplicate(w))(1)->Value());
    QCOMPARE((*optDuplicate(w))(0)->Tag(), QString());
    QCOMPARE(cmbStub(w)->Text(), QString());
    QCOMPARE(cmbTarget(w)->Text(), QString());
    QCOMPARE(chkMove(w)->Value(), CheckBox::vbUnchecked);
    QVERIFY(!cmbTarget(w)->isEnabled());
    QVERIFY(!cmdBrowse(w)->isEnabled());
    QCOMPARE(cmbTarget(w)->ListCount(), 0);
    QCOMPARE(cmbStub(w)->ListCount(), 0);
    QCOMPARE(cmbMask(w)->ListCount(), 0);
    QCOMPARE(filFiles(w)->Pattern(), u"*.*"_s);
    QVERIFY(!w.mbCommandLine);
    // The busy guard of start-up has ended.
    QVERIFY(formEnabled(&w));
    QCOMPARE(Screen::MousePointer(), Screen::vbDefault);
    // Reading changed nothing.
    QVERIFY(!QFile::exists(m_hive->userHive()));
}

void tst_Startup::storedSettingsAreRestored()
{
    const QString folder = m_tree->path(u"f"_s);
    store({{u"CurrentDir"_s, folder},
           {u"Duplicate"_s, u"2"_s},
           {u"LastStub"_s, u"Holiday"_s},
           {u"Dir"_s, u"/srv/target"_s},
           {u"Move"_s, u"1"_s},
           {u"Target0"_s, u"/srv/target"_s},
           {u"Target1"_s, u"/srv/old"_s},
           {u"Stub0"_s, u"Holiday"_s},
           {u"Stub1"_s, u"Party"_s},
           {u"Stub2"_s, u"Hike"_s},
           {u"Mask0"_s, u"*.jpg"_s},
           {u"Mask1"_s, u"*.txt"_s}});
    QVERIFY(start());
    frmRename &w = *m_window;
    QCOMPARE(FolderTreeview1(w)->SelectedPath(), folder);
    QCOMPARE(filFiles(w)->Path(), folder);
    QCOMPARE(filFiles(w)->ListCount(), 6);
    QVERIFY((*optDuplicate(w))(2)->Value());
    // Selecting the option ran its handler, which records it for the next save.
    QCOMPARE((*optDuplicate(w))(0)->Tag(), u"2"_s);
    QCOMPARE(cmbStub(w)->Text(), u"Holiday"_s);
    QCOMPARE(cmbTarget(w)->Text(), u"/srv/target"_s);
    QCOMPARE(chkMove(w)->Value(), CheckBox::vbChecked);
    QVERIFY(cmbTarget(w)->isEnabled());
    QVERIFY(cmdBrowse(w)->isEnabled());
    QCOMPARE(entries(cmbTarget(w)), (QStringList{u"/srv/target"_s, u"/srv/old"_s}));
    QCOMPARE(entries(cmbStub(w)), (QStringList{u"Holiday"_s, u"Party"_s, u"Hike"_s}));
    QCOMPARE(entries(cmbMask(w)), (QStringList{u"*.jpg"_s, u"*.txt"_s}));
    // Filling a list leaves its box's text, and the mask history applies no mask.
    QCOMPARE(cmbMask(w)->Text(), QString());
    QCOMPARE(filFiles(w)->Pattern(), u"*.*"_s);
    QVERIFY(!w.mbCommandLine);
    QVERIFY(formEnabled(&w));
}

void tst_Startup::badStoredValuesArePassedOver_data()
{
    QTest::addColumn<QString>("duplicate");
    QTest::addColumn<QString>("move");
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("recorded");
    QTest::addColumn<int>("moveValue");

    QTest::newRow("Duplicate 7 keeps Next available") << u"7"_s << u"0"_s << 1 << QString() << 0;
    QTest::newRow("Duplicate x keeps Next available") << u"x"_s << u"0"_s << 1 << QString() << 0;
    QTest::newRow("Duplicate -1 keeps Next available") << u"-1"_s << u"0"_s << 1 << QString() << 0;
    QTest::newRow("Duplicate 1 is selected already and records nothing")
        << u"1"_s << u"0"_s << 1 << QString() << 0;
    QTest::newRow("Duplicate 0 selects Overwrite existing") << u"0"_s << u"0"_s << 0 << u"0"_s << 0;
    // The box keeps the design's grey, which counts as moving.
    QTest::newRow("Move 3 keeps the grey box") << u"1"_s << u"3"_s << 1 << QString() << 2;
    QTest::newRow("Move x keeps the grey box") << u"1"_s << u"x"_s << 1 << QString() << 2;
    QTest::newRow("Move 2 is grey") << u"1"_s << u"2"_s << 1 << QString() << 2;
    QTest::newRow("a bad Duplicate and a bad Move together")
        << u"9"_s << u"-4"_s << 1 << QString() << 2;
}

void tst_Startup::badStoredValuesArePassedOver()
{
    QFETCH(QString, duplicate);
    QFETCH(QString, move);
    QFETCH(int, option);
    QFETCH(QString, recorded);
    QFETCH(int, moveValue);

    store({{u"Duplicate"_s, duplicate},
           {u"LastStub"_s, u"Holiday"_s},
           {u"Dir"_s, u"/srv/target"_s},
           {u"Move"_s, move},
           {u"Stub0"_s, u"Holiday"_s}});
    QVERIFY(start());
    frmRename &w = *m_window;
    for (int index = 0; index <= 2; ++index)
        QCOMPARE((*optDuplicate(w))(index)->Value(), index == option);
    QCOMPARE((*optDuplicate(w))(0)->Tag(), recorded);
    QCOMPARE(chkMove(w)->Value(), moveValue);
    QCOMPARE(cmbTarget(w)->isEnabled(), moveValue != CheckBox::vbUnchecked);
    QCOMPARE(cmdBrowse(w)->isEnabled(), moveValue != CheckBox::vbUnchecked);
    // The values after a bad one are still restored, and start-up goes on to the histories.
    QCOMPARE(cmbStub(w)->Text(), u"Holiday"_s);
    QCOMPARE(cmbTarget(w)->Text(), u"/srv/target"_s);
    QCOMPARE(entries(cmbStub(w)), QStringList{u"Holiday"_s});
    QVERIFY(formEnabled(&w));
}

void tst_Startup::historiesReadAtMostFifteenEntries()
{
    QStringList written;
    for (int n = 0; n < 20; ++n) {
        written.append(u"Stub%1"_s.arg(n));
        QVERIFY(stored::put(u"Stub%1"_s.arg(n), written.constLast()));
    }
    QVERIFY(start());
    QCOMPARE(entries(cmbStub(*m_window)), written.first(15));
}

void tst_Startup::historyEndsAtTheFirstMissingEntry_data()
{
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QStringList>("loaded");

    QTest::newRow("an empty Mask0 reads as the default and ends the masks")
        << Settings{{u"Mask0"_s, QString()}, {u"Mask1"_s, u"*.jpg"_s}} << u"cmbMask"_s
        << QStringList{};
    QTest::newRow("a stored NotFound ends the masks")
        << Settings{{u"Mask0"_s, u"*.jpg"_s}, {u"Mask1"_s, u"NotFound"_s}, {u"Mask2"_s, u"*.png"_s}}
        << u"cmbMask"_s << QStringList{u"*.jpg"_s};
    QTest::newRow("a missing Target1 ends the targets")
        << Settings{{u"Target0"_s, u"/a"_s}, {u"Target2"_s, u"/c"_s}} << u"cmbTarget"_s
        << QStringList{u"/a"_s};
    QTest::newRow("an empty Stub2 ends the stubs") << Settings{{u"Stub0"_s, u"x"_s},
                                                               {u"Stub1"_s, u"y"_s},
                                                               {u"Stub2"_s, QString()},
                                                               {u"Stub3"_s, u"z"_s}}
                                                   << u"cmbStub"_s << QStringList{u"x"_s, u"y"_s};
    QTest::newRow("the same entry twice is loaded twice")
        << Settings{{u"Stub0"_s, u"x"_s}, {u"Stub1"_s, u"X"_s}} << u"cmbStub"_s
        << QStringList{u"x"_s, u"X"_s};
}

void tst_Startup::historyEndsAtTheFirstMissingEntry()
{
    QFETCH(Settings, settings);
    QFETCH(QString, box);
    QFETCH(QStringList, loaded);

    store(settings);
    QVERIFY(start());
    QCOMPARE(entries(m_window->findChild<ComboBox *>(box)), loaded);
}

void tst_Startup::folderOnTheCommandLineSelectsAllItsFiles_data()
{
    QTest::addColumn<QString>("item"); // %1 is the tree's root
    QTest::addColumn<QString>("folder"); // what the tree and the list show, relative
    QTest::addColumn<QStringList>("selected");

    const QStringList photos{u"a.jpg"_s, u"b.JPG"_s, u"notes.txt"_s};
    QTest::newRow("a folder") << u"%1/My Photos"_s << u"My Photos"_s << photos;
    // The lookup finds the folder whatever the letter case; the tree opens it as it is spelt.
    QTest::newRow("a folder in another letter case opens as it is spelt")
        << u"%1/MY PHOTOS"_s << u"My Photos"_s << photos;
    // Shell completion leaves a separator after a folder's name.
    QTest::newRow("a trailing separator names the folder")
        << u"%1/My Photos//"_s << u"My Photos"_s << photos;
    QTest::newRow("a name holding double quotes is not the folder without them")
        << u"%1/My \"Photos\""_s << u"My \"Photos\""_s << QStringList{u"q.jpg"_s};
    QTest::newRow("a link to a folder opens the folder") << u"%1/linked"_s << u"linked"_s << photos;
    QTest::newRow("a hidden folder opens that folder")
        << u"%1/f/.cache"_s << u"f/.cache"_s << QStringList{u"b.jpg"_s, u"d.jpg"_s};
}

void tst_Startup::folderOnTheCommandLineSelectsAllItsFiles()
{
    QFETCH(QString, item);
    QFETCH(QString, folder);
    QFETCH(QStringList, selected);

    // The stored folder is for a start without a command line only.
    store({{u"CurrentDir"_s, m_tree->path(u"other"_s)}, {u"LastStub"_s, u"Holiday"_s}});
    QVERIFY(start(rooted({item})));
    frmRename &w = *m_window;
    QCOMPARE(FolderTreeview1(w)->SelectedPath(), m_tree->path(folder));
    QCOMPARE(filFiles(w)->Path(), m_tree->path(folder));
    QCOMPARE(selectedNames(), selected);
    QVERIFY(w.mbCommandLine);
    // Start-up goes on with the options and histories.
    QCOMPARE(cmbStub(w)->Text(), u"Holiday"_s);
    QVERIFY(formEnabled(&w));
    // The user types the new name over the one shown and presses Enter.
    QVERIFY(w.focusWidget() == cmbStub(w) || w.focusWidget() == cmbStub(w)->lineEdit());
    QCOMPARE(cmbStub(w)->lineEdit()->selectedText(), u"Holiday"_s);
}

void tst_Startup::filesOnTheCommandLine_data()
{
    QTest::addColumn<QStringList>("items"); // %1 is the tree's root
    QTest::addColumn<QString>("folder"); // what the tree and the list show, relative
    QTest::addColumn<QStringList>("selected");
    // The items that selected nothing, as the status line's tooltip tells them, with why.
    QTest::addColumn<QStringList>("told");

    const QStringList none;
    QTest::newRow("one file selects its entry")
        << QStringList{u"%1/f/b.jpg"_s} << u"f"_s << QStringList{u"b.jpg"_s} << none;
    QTest::newRow("an empty item adds nothing")
        << QStringList{u"%1/f/a.jpg"_s, QString(), u"%1/f/c.jpg"_s} << u"f"_s
        << QStringList{u"a.jpg"_s, u"c.jpg"_s} << none;
    QTest::newRow("a name with a blank")
        << QStringList{u"%1/f/with blank.jpg"_s, u"%1/f/a.jpg"_s} << u"f"_s
        << QStringList{u"a.jpg"_s, u"with blank.jpg"_s} << none;
    QTest::newRow("letter case of the items does not matter")
        << QStringList{u"%1/F/A.JPG"_s, u"%1/f/C.jpg"_s, u"%1/F/b.JPG"_s} << u"f"_s
        << QStringList{u"a.jpg"_s, u"b.jpg"_s, u"c.jpg"_s} << none;
    QTest::newRow("the folder through a link is the list's folder")
        << QStringList{u"%1/My Photos/a.jpg"_s, u"%1/linked/B.JPG"_s} << u"My Photos"_s
        << QStringList{u"a.jpg"_s, u"b.JPG"_s} << none;
    QTest::newRow("a file in a hidden folder opens that folder")
        << QStringList{u"%1/f/.cache/d.jpg"_s} << u"f/.cache"_s << QStringList{u"d.jpg"_s} << none;

    // Only an entry of exactly the item's name, in the list's folder, is ever selected.
    QTest::newRow("a file of another folder selects nothing")
        << QStringList{u"%1/f/a.jpg"_s, u"%1/g/c.jpg"_s} << u"f"_s << QStringList{u"a.jpg"_s}
        << QStringList{u"%1/g/c.jpg: in another folder than the first"_s};
    QTest::newRow("a file of a folder below selects nothing, not its namesake")
        << QStringList{u"%1/f/c.jpg"_s, u"%1/f/sub/a.jpg"_s} << u"f"_s << QStringList{u"c.jpg"_s}
        << QStringList{u"sub/a.jpg: in another folder than the first"_s};
    QTest::newRow("a folder selects nothing, not the file whose name begins with its name")
        << QStringList{u"%1/f/c.jpg"_s, u"%1/f/Photos"_s} << u"f"_s << QStringList{u"c.jpg"_s}
        << QStringList{u"Photos: a folder, not a file"_s};
    QTest::newRow("a name that no entry has selects nothing")
        << QStringList{u"%1/f/c.jpg"_s, u"%1/f/PHOTOS-BACK"_s} << u"f"_s << QStringList{u"c.jpg"_s}
        << QStringList{u"PHOTOS-BACK: no such file"_s};
    QTest::newRow("a dangling link selects nothing, not the file named like it")
        << QStringList{u"%1/f/a.jpg"_s, u"%1/f/data"_s} << u"f"_s << QStringList{u"a.jpg"_s}
        << QStringList{u"data: not in the list"_s};
    QTest::newRow("a later item that does not exist selects nothing new")
        << QStringList{u"%1/f/b.jpg"_s, u"%1/f/gone.jpg"_s} << u"f"_s << QStringList{u"b.jpg"_s}
        << QStringList{u"gone.jpg: no such file"_s};
    QTest::newRow("a hidden file selects nothing")
        << QStringList{u"%1/f/a.jpg"_s, u"%1/f/.h.jpg"_s} << u"f"_s << QStringList{u"a.jpg"_s}
        << QStringList{u".h.jpg: hidden, so not in the list"_s};
    QTest::newRow("a first file the list does not show opens its folder")
        << QStringList{u"%1/f/.h.jpg"_s, u"%1/f/b.jpg"_s} << u"f"_s << QStringList{u"b.jpg"_s}
        << QStringList{u".h.jpg: hidden, so not in the list"_s};
    QTest::newRow("a first FIFO opens its folder and selects nothing")
        << QStringList{u"%1/f/pipe.jpg"_s, u"%1/f/a.jpg"_s} << u"f"_s << QStringList{u"a.jpg"_s}
        << QStringList{u"pipe.jpg: not in the list"_s};

    // Each item is the name as the system passed it: quotes are part of it.
    QTest::newRow("a name holding double quotes selects that file")
        << QStringList{u"%1/t/My \"best\" photo.jpg"_s} << u"t"_s
        << QStringList{u"My \"best\" photo.jpg"_s} << none;
    QTest::newRow("a first name beginning with a double quote opens its folder")
        << QStringList{u"%1/t/\"q.jpg"_s} << u"t"_s << QStringList{u"\"q.jpg"_s} << none;
    // The exact name wins over a case twin that sorts before it.
    QTest::newRow("a.jpg beside A.jpg selects a.jpg")
        << QStringList{u"%1/t/a.jpg"_s} << u"t"_s << QStringList{u"a.jpg"_s} << none;
    QTest::newRow("A.jpg beside a.jpg selects A.jpg")
        << QStringList{u"%1/t/A.jpg"_s} << u"t"_s << QStringList{u"A.jpg"_s} << none;
    const QString latin1Name = fromNativePath("caf\xe9.jpg");
    QTest::newRow("a name that is not UTF-8 selects its file")
        << QStringList{u"%1/t/"_s + latin1Name} << u"t"_s << QStringList{latin1Name} << none;
}

void tst_Startup::filesOnTheCommandLine()
{
    QFETCH(QStringList, items);
    QFETCH(QString, folder);
    QFETCH(QStringList, selected);
    QFETCH(QStringList, told);

    store({{u"CurrentDir"_s, m_tree->path(u"other"_s)}});
    QVERIFY(start(rooted(items)));
    frmRename &w = *m_window;
    QCOMPARE(FolderTreeview1(w)->SelectedPath(), m_tree->path(folder));
    QCOMPARE(filFiles(w)->Path(), m_tree->path(folder));
    QCOMPARE(selectedNames(), selected);
    QVERIFY(w.mbCommandLine);
    QVERIFY(formEnabled(&w));

    // The status line names what selected nothing, and its tooltip says why.
    w.showPlan();
    const QString line = lblStatus(w)->text();
    QCOMPARE(line.contains(u"not selected"_s), !told.isEmpty());
    for (const QString &entry : rooted(told))
        QVERIFY2(line.contains(entry.section(u": "_s, 0, 0)), qPrintable(line));
    QCOMPARE(lblStatus(w)->toolTip(), rooted(told).join(u'\n'));
    // Until the list shows another folder.
    FolderTreeview1(w)->setSelectedPath(m_tree->path(u"other"_s));
    QTRY_COMPARE(filFiles(w)->Path(), m_tree->path(u"other"_s));
    w.showPlan();
    QVERIFY2(!lblStatus(w)->text().contains(u"not selected"_s), qPrintable(lblStatus(w)->text()));
    QCOMPARE(lblStatus(w)->toolTip(), QString());
}

void tst_Startup::missingFirstItemEndsStartUp_data()
{
    QTest::addColumn<QStringList>("items"); // %1 is the tree's root

    QTest::newRow("a file that does not exist") << QStringList{u"%1/f/gone.jpg"_s, u"%1/f/a.jpg"_s};
    QTest::newRow("the root") << QStringList{u"/"_s};
    QTest::newRow("an empty first item") << QStringList{QString(), u"%1/f/a.jpg"_s};
}

void tst_Startup::missingFirstItemEndsStartUp()
{
    QFETCH(QStringList, items);

    store({{u"LastStub"_s, u"Holiday"_s}, {u"Stub0"_s, u"Holiday"_s}});
    const QByteArray hive = TestHive::read(m_hive->userHive());
    QVERIFY(!hive.isEmpty());

    QVERIFY(!start(rooted(items)));
    frmRename &w = *m_window;
    QVERIFY(!w.mbCommandLine);
    QVERIFY(!w.isVisible());
    // Nothing after the command line ran.
    QCOMPARE(cmbStub(w)->Text(), QString());
    QCOMPARE(cmbStub(w)->ListCount(), 0);
    QCOMPARE(filFiles(w)->selectedCount(), 0);
    // The window goes away without its unload: nothing is saved.
    m_window.reset();
    QCOMPARE(TestHive::read(m_hive->userHive()), hive);
}

QTEST_MAIN(tst_Startup)
#include "tst_startup.moc"
