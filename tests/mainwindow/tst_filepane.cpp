#include "dialogs/frmbrowse.h"
#include "mainwindow/frmrename.h"
#include "platform/files/pathname.h"
#include "platform/forms/beep.h"
#include "platform/forms/checkbox.h"
#include "platform/forms/combobox.h"
#include "platform/forms/filelistbox.h"
#include "platform/forms/foldertreeview.h"
#include "platform/forms/formenabled.h"
#include "platform/forms/msgboxrecorder.h"
#include "platform/forms/screen.h"
#include "platform/shell/shellexecute.h"
#include "support/testhive.h"
#include "support/testtree.h"
#include "support/windowcontrols.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// Starts nothing; records what the desktop's opener would have been given.
class RecordingLauncher : public ShellLauncher
{
public:
    QString defaultApplication(const QString &mimeType) override
    {
        return mimeType == u"text/plain" ? u"org.example.Editor.desktop"_s : QString();
    }
    bool startDetached(const QString &program, const QStringList &arguments,
                       const QString &) override
    {
        started.append(program + u' ' + arguments.join(u' '));
        return true;
    }
    QString findProgram(const QString &name) override { return u"/usr/bin/" + name; }

    QStringList started;
};

} // namespace

// The folder tree, the file list, the mask and the move switch working together.
class tst_FilePane : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void listFollowsTheTreeThroughTheMask();
    void folderTheListCannotShowSendsTheTreeBack();
    void emptyMaskShowsAllFiles();
    void refusedMaskIsReported();
    void ctrlAHandler_data();
    void ctrlAHandler();
    void ctrlAKeys_data();
    void ctrlAKeys();
    void ctrlAOnASingleSelectionListIsSkippedSilently();
    void moveSwitchEnablesTheTargetControls();
    void doubleClickOpensTheFile_data();
    void doubleClickOpensTheFile();
    void browseButtonPicksTheTarget_data();
    void browseButtonPicksTheTarget();
    void droppedItemsAreSelected_data();
    void droppedItemsAreSelected();

private:
    QStringList listed() const;

    TestHive m_hive;
    std::unique_ptr<TestTree> m_tree;
    std::unique_ptr<frmRename> m_window;
    std::unique_ptr<MsgBoxRecorder> m_boxes;
    int m_beeps = 0;
};

void tst_FilePane::init()
{
    m_beeps = 0;
    setBeepHandler([this] { ++m_beeps; });
    m_boxes = std::make_unique<MsgBoxRecorder>();
    m_tree = std::make_unique<TestTree>();
    m_tree->create({u"photos/b.JPG"_s, u"photos/a.jpg"_s, u"photos/notes.txt"_s,
                    u"photos/.hidden.jpg"_s, u"photos/sub/"_s, u"other/c.jpg"_s});
    m_window = std::make_unique<frmRename>();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    FolderTreeview1(*m_window)->setSelectedPath(m_tree->path(u"photos"_s));
    QCOMPARE(filFiles(*m_window)->Path(), m_tree->path(u"photos"_s));
}

void tst_FilePane::cleanup()
{
    m_window.reset();
    m_boxes.reset();
    m_tree.reset();
    setBeepHandler({});
}

QStringList tst_FilePane::listed() const
{
    QStringList names;
    for (qint32 i = 0; i < filFiles(*m_window)->ListCount(); ++i)
        names.append(filFiles(*m_window)->List(i));
    return names;
}

void tst_FilePane::listFollowsTheTreeThroughTheMask()
{
    QCOMPARE(listed(), (QStringList{u"a.jpg"_s, u"b.JPG"_s, u"notes.txt"_s}));

    QTest::keyClicks(cmbMask(*m_window)->lineEdit(), u"*.jpg"_s);
    QCOMPARE(filFiles(*m_window)->Pattern(), u"*.jpg"_s);
    QCOMPARE(listed(), (QStringList{u"a.jpg"_s, u"b.JPG"_s}));

    FolderTreeview1(*m_window)->setSelectedPath(m_tree->path(u"other"_s));
    QCOMPARE(filFiles(*m_window)->Path(), m_tree->path(u"other"_s));
    QCOMPARE(listed(), QStringList{u"c.jpg"_s});
    QCOMPARE(m_beeps, 0);
    QVERIFY(formEnabled(m_window.get()));
}

void tst_FilePane::folderTheListCannotShowSendsTheTreeBack()
{
    const QString shown = m_tree->path(u"photos"_s);
    const QString gone = m_tree->path(u"photos/sub"_s);
    {
        // The tree moves on to a folder that vanishes before the list gets to it.
        const QSignalBlocker quiet(FolderTreeview1(*m_window));
        FolderTreeview1(*m_window)->setSelectedPath(gone);
    }
    QCOMPARE(FolderTreeview1(*m_window)->SelectedPath(), gone);
    QVERIFY(QDir(gone).removeRecursively());

    m_window->FolderTreeview1_FolderChange(gone);
    QCOMPARE(m_beeps, 1);
    QVERIFY(m_boxes->boxes().isEmpty());
    QCOMPARE(filFiles(*m_window)->Path(), shown);
    QCOMPARE(FolderTreeview1(*m_window)->SelectedPath(), shown);
    QCOMPARE(listed(), (QStringList{u"a.jpg"_s, u"b.JPG"_s, u"notes.txt"_s}));
    QVERIFY(formEnabled(m_window.get()));
}

void tst_FilePane::emptyMaskShowsAllFiles()
{
    cmbMask(*m_window)->setText(u"*.txt"_s);
    QCOMPARE(listed(), QStringList{u"notes.txt"_s});
    cmbMask(*m_window)->setText(QString());
    QCOMPARE(filFiles(*m_window)->Pattern(), u"*.*"_s);
    QCOMPARE(listed(), (QStringList{u"a.jpg"_s, u"b.JPG"_s, u"notes.txt"_s}));
}

void tst_FilePane::refusedMaskIsReported()
{
    cmbMask(*m_window)->setText(u"a/b"_s);
    QCOMPARE(m_boxes->boxes().size(), 1);
    QVERIFY(m_boxes->boxes().at(0).prompt.startsWith(
        u"The mask specified is invalid. This is usually because it contains invalid characters "
        "such as /.\r\n"_s));
    QCOMPARE(m_boxes->boxes().at(0).title, u"Error!"_s);
    // The list keeps what it showed.
    QCOMPARE(listed(), (QStringList{u"a.jpg"_s, u"b.JPG"_s, u"notes.txt"_s}));
    QVERIFY(formEnabled(m_window.get()));
}

void tst_FilePane::ctrlAHandler_data()
{
    QTest::addColumn<int>("keyCode");
    QTest::addColumn<int>("shift");
    QTest::addColumn<bool>("selectsAll");

    QTest::newRow("Ctrl+A selects all") << 65 << 2 << true;
    QTest::newRow("Ctrl+Shift+A does not") << 65 << 3 << false;
    QTest::newRow("Ctrl+Alt+A does not") << 65 << 6 << false;
    QTest::newRow("A alone does not") << 65 << 0 << false;
    QTest::newRow("Ctrl+B does not") << 66 << 2 << false;
}

void tst_FilePane::ctrlAHandler()
{
    QFETCH(int, keyCode);
    QFETCH(int, shift);
    QFETCH(bool, selectsAll);

    int code = keyCode;
    m_window->filFiles_KeyUp(code, shift);
    QCOMPARE(filFiles(*m_window)->selectedCount(), selectsAll ? 3 : 0);
    // A key that was dealt with counts as handled.
    QCOMPARE(code, selectsAll ? 0 : keyCode);
    QVERIFY(formEnabled(m_window.get()));
}

void tst_FilePane::ctrlAKeys_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("selectsAll");

    QTest::newRow("Ctrl+A selects all") << int(Qt::ControlModifier) << true;
    QTest::newRow("Ctrl+Shift+A does not") << int(Qt::ControlModifier | Qt::ShiftModifier) << false;
    QTest::newRow("A alone does not") << int(Qt::NoModifier) << false;
}

void tst_FilePane::ctrlAKeys()
{
    QFETCH(int, modifiers);
    QFETCH(bool, selectsAll);

    FileListBox *files = filFiles(*m_window);
    const auto keyModifiers = Qt::KeyboardModifiers(modifiers);
    files->setFocus();
    // The list's own Ctrl+A acts on the press; what the release then selects is the window's
    // key handler at work.
    QTest::keyPress(files, Qt::Key_A, keyModifiers);
    files->clearSelection();
    QTest::keyRelease(files, Qt::Key_A, keyModifiers);
    QCOMPARE(files->selectedCount(), selectsAll ? 3 : 0);
}

void tst_FilePane::ctrlAOnASingleSelectionListIsSkippedSilently()
{
    filFiles(*m_window)->setMultiSelect(ListControl::vbMultiSelectNone);
    int code = 65;
    int shift = 2;
    m_window->filFiles_KeyUp(code, shift);
    QCOMPARE(filFiles(*m_window)->selectedCount(), 0);
    QCOMPARE(code, 0);
    QVERIFY(m_boxes->boxes().isEmpty());
    QVERIFY(formEnabled(m_window.get()));
}

void tst_FilePane::moveSwitchEnablesTheTargetControls()
{
    CheckBox *move = chkMove(*m_window);
    QTest::mouseClick(move, Qt::LeftButton); // grey becomes ticked
    QCOMPARE(move->Value(), CheckBox::vbChecked);
    QVERIFY(cmbTarget(*m_window)->isEnabled());
    QVERIFY(cmdBrowse(*m_window)->isEnabled());

    QTest::mouseClick(move, Qt::LeftButton);
    QCOMPARE(move->Value(), CheckBox::vbUnchecked);
    QVERIFY(!cmbTarget(*m_window)->isEnabled());
    QVERIFY(!cmdBrowse(*m_window)->isEnabled());

    // Grey counts as on.
    move->setValue(CheckBox::vbGrayed);
    QVERIFY(cmbTarget(*m_window)->isEnabled());
    QVERIFY(cmdBrowse(*m_window)->isEnabled());
}

void tst_FilePane::doubleClickOpensTheFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("opened");

    QTest::newRow("a file with an application opens in it") << u"notes.txt"_s << true;
    QTest::newRow("a file without one: nothing happens") << u"a.jpg"_s << false;
}

void tst_FilePane::doubleClickOpensTheFile()
{
    QFETCH(QString, name);
    QFETCH(bool, opened);

    RecordingLauncher launcher;
    setShellLauncher(&launcher);
    const auto restore = qScopeGuard([] { setShellLauncher(nullptr); });
    const qint32 row = qint32(filFiles(*m_window)->items().indexOf(name));
    QVERIFY(row >= 0);
    const QRect place = filFiles(*m_window)->itemRect(row);
    QTest::mouseClick(filFiles(*m_window)->viewport(), Qt::LeftButton, {}, place.center());
    QTest::mouseDClick(filFiles(*m_window)->viewport(), Qt::LeftButton, {}, place.center());

    const QStringList expected{u"/usr/bin/xdg-open "_s + m_tree->path(u"photos/"_s + name)};
    QCOMPARE(launcher.started, opened ? expected : QStringList{});
    QVERIFY(m_boxes->boxes().isEmpty());
}

void tst_FilePane::browseButtonPicksTheTarget_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<bool>("targetGiven");
    QTest::newRow("OK puts the folder chosen into the target box") << true << true;
    QTest::newRow("Cancel leaves the target box as it was") << false << true;
    QTest::newRow("an empty target box opens at the tree's folder") << false << false;
}

void tst_FilePane::browseButtonPicksTheTarget()
{
    QFETCH(bool, confirm);
    QFETCH(bool, targetGiven);

    chkMove(*m_window)->setValue(CheckBox::vbChecked);
    const QString before = targetGiven ? m_tree->path(u"other"_s) : QString();
    const QString chosen = m_tree->path(u"photos/sub"_s);
    cmbTarget(*m_window)->AddItem(u"/srv"_s);
    cmbTarget(*m_window)->setText(before);

    QString opensOn;
    bool ownerBusy = false;
    int pointer = -1;
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (auto *browse = qobject_cast<frmBrowse *>(dialog)) {
            opensOn = browse->FolderTreeview1->SelectedPath();
            ownerBusy = !formEnabled(m_window.get());
            pointer = Screen::MousePointer();
            browse->FolderTreeview1->setSelectedPath(chosen);
            (confirm ? browse->cmdOK : browse->cmdCancel)->click();
        } else {
            dialog->reject();
        }
    });
    QTest::mouseClick(cmdBrowse(*m_window), Qt::LeftButton);

    QCOMPARE(opensOn, targetGiven ? before : m_tree->path(u"photos"_s));
    // The window is busy behind the dialog, which is used with the normal pointer.
    QVERIFY(ownerBusy);
    QCOMPARE(pointer, Screen::vbDefault);
    QCOMPARE(cmbTarget(*m_window)->Text(), confirm ? chosen : before);
    QCOMPARE(cmbTarget(*m_window)->ListCount(), 1);
    QCOMPARE(chkMove(*m_window)->Value(), CheckBox::vbChecked);
    QVERIFY(formEnabled(m_window.get()));
    QCOMPARE(Screen::MousePointer(), Screen::vbDefault);
}

QTEST_MAIN(tst_FilePane)
void tst_FilePane::droppedItemsAreSelected_data()
{
    QTest::addColumn<QStringList>("urls"); // %1 is the tree's root
    QTest::addColumn<bool>("onField"); // dropped on the New name field, not beside the fields
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QStringList>("selected");

    QTest::newRow("a folder selects all its files")
        << QStringList{u"file://%1/other"_s} << false << true << u"other"_s
        << QStringList{u"c.jpg"_s};
    QTest::newRow("files select those files in their folder")
        << QStringList{u"file://%1/photos/b.JPG"_s, u"file://%1/photos/notes.txt"_s} << false
        << true << u"photos"_s << QStringList{u"b.JPG"_s, u"notes.txt"_s};
    QTest::newRow("a name that is not UTF-8 comes as escaped bytes")
        << QStringList{u"file://%1/old/caf%E9.jpg"_s} << false << true << u"old"_s
        << QStringList{fromNativePath("caf\xe9.jpg")};
    QTest::newRow("a web address is refused") << QStringList{u"https://example.org/a.jpg"_s}
                                              << false << false << u"photos"_s << QStringList{};
    QTest::newRow("a drop with one web address among files is refused")
        << QStringList{u"file://%1/other/c.jpg"_s, u"https://example.org/a.jpg"_s} << false << false
        << u"photos"_s << QStringList{};
    QTest::newRow("files dropped on a text field are selected, not typed into it")
        << QStringList{u"file://%1/photos/b.JPG"_s} << true << true << u"photos"_s
        << QStringList{u"b.JPG"_s};
}

void tst_FilePane::droppedItemsAreSelected()
{
    QFETCH(QStringList, urls);
    QFETCH(bool, onField);
    QFETCH(bool, taken);
    QFETCH(QString, folder);
    QFETCH(QStringList, selected);

    const QByteArray latin1Name = QFile::encodeName(m_tree->path(u"old"_s)) + "/caf\xe9.jpg";
    QVERIFY(QDir().mkpath(m_tree->path(u"old"_s)));
    QVERIFY(::close(::open(latin1Name.constData(), O_CREAT | O_WRONLY, 0644)) == 0);
    // The temporary folder's clean-up reads names as text and cannot remove this one.
    const auto removeLatin1Name = qScopeGuard([&] { ::unlink(latin1Name.constData()); });

    auto *data = new QMimeData;
    QList<QUrl> list;
    for (const QString &url : urls)
        list.append(QUrl(QString(url).replace(u"%1"_s, m_tree->root())));
    data->setUrls(list);
    // A file manager offers the addresses as plain text too.
    QStringList texts;
    for (const QUrl &url : list)
        texts.append(url.toString());
    data->setText(texts.join(u'\n'));
    QWidget *target = onField ? static_cast<QWidget *>(cmbStub(*m_window)->lineEdit())
                              : static_cast<QWidget *>(m_window.get());
    const QPoint at = onField ? target->rect().center() : filFiles(*m_window)->geometry().center();
    // A file manager offers to move, copy or link, and proposes a move.
    const Qt::DropActions offered = Qt::MoveAction | Qt::CopyAction | Qt::LinkAction;
    QDragEnterEvent enter(at, offered, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QCOMPARE(enter.isAccepted(), taken);
    if (taken) {
        QDropEvent drop(QPointF(at), offered, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        QVERIFY(drop.isAccepted());
        // Never "moved": the file manager would take that as leave to remove its files.
        QCOMPARE(drop.dropAction(), Qt::LinkAction);
    }
    delete data;

    QCOMPARE(filFiles(*m_window)->Path(), m_tree->path(folder));
    QStringList names;
    for (qint32 i : filFiles(*m_window)->selectedIndexes32())
        names.append(filFiles(*m_window)->List(i));
    QCOMPARE(names, selected);
    QCOMPARE(cmbStub(*m_window)->Text(), QString());
    // The window stays open after the next batch, as when started without names.
    QVERIFY(!m_window->mbCommandLine);
    QVERIFY(formEnabled(m_window.get()));
    QCOMPARE(m_beeps, 0);
}

#include "tst_filepane.moc"
