#include "batch/batchrunner.h"
#include "controlhelpers/busyguard.h"
#include "mainwindow/frmrename.h"
#include "platform/forms/apptitle.h"
#include "platform/forms/checkbox.h"
#include "platform/forms/combobox.h"
#include "platform/forms/filelistbox.h"
#include "platform/forms/foldertreeview.h"
#include "platform/forms/formenabled.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/screen.h"
#include "platform/forms/textbox.h"
#include "platform/forms/twips.h"
#include "platform/runtime/vbsettings.h"
#include "preview/frmpreview.h"
#include "preview/planmodel.h"
#include "settings/cregsettings.h"
#include "support/testhive.h"
#include "support/testtree.h"
#include "support/windowcontrols.h"

#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// Counts the close events a window receives; hiding a window sends none.
class CloseCounter : public QObject
{
public:
    int closes = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Close)
            ++closes;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

// The Rename button: the name check, the error trap, the loop over the selection, the list read
// again, the histories, and the end of a command-line run.
class tst_cmdRename : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void blankNameAsksForOne();
    void unreadableNextIsReported_data();
    void unreadableNextIsReported();
    void firstAndThirdOfThreeSelected();
    void noEntrySelectedStillRecordsTheHistories();
    void historiesMoveTheUsedTextsToTheTop();
    void twoBatchesStartFromTheSameNext();
    void commandLineRunClosesAfterOneBatch();
    void entriesPastIndex32767AreRenamed();
    void engineGuardNestsInsideTheBatchGuard_data();
    void engineGuardNestsInsideTheBatchGuard();
    void treeWithoutSelectionStillRenamesInTheListsFolder();
    void previewAndStatusLineShowWhatTheBatchDoes();
    void movedBatchNamesItsFolder();
    void numbersPastTheirDigitsAreTold();
    void bigBatchNamesItsEnds();
    void slowBatchShowsProgressAndStops_data();
    void slowBatchShowsProgressAndStops();

private:
    struct Box
    {
        QString prompt;
        int buttons = 0;
        QString title;
        bool formEnabled = true; // the window's state while the box was up
        int pointer = 0;
    };

    void showFolder(const QString &relative);
    void select(const QList<qint32> &indexes);
    void pressRename();
    QStringList entries(const ComboBox *box) const;

    TestHive m_hive;
    std::unique_ptr<TestTree> m_tree;
    std::unique_ptr<frmRename> m_window;
    QList<Box> m_boxes;
    MsgBoxHandler m_previous;
};

void tst_cmdRename::init()
{
    Screen::setMousePointer(Screen::vbDefault);
    m_boxes.clear();
    m_previous = setMsgBoxHandler([this](const QString &prompt, int buttons, const QString &title) {
        m_boxes.append(
            {prompt, buttons, title, formEnabled(m_window.get()), Screen::MousePointer()});
        return vbOK;
    });
    m_tree = std::make_unique<TestTree>();
    m_window = std::make_unique<frmRename>();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void tst_cmdRename::cleanup()
{
    m_window.reset();
    m_tree.reset();
    setMsgBoxHandler(std::move(m_previous));
    // Every test starts from no stored settings.
    QFile::remove(m_hive.userHive());
}

void tst_cmdRename::showFolder(const QString &relative)
{
    FolderTreeview1(*m_window)->setSelectedPath(m_tree->path(relative));
    QCOMPARE(filFiles(*m_window)->Path(), m_tree->path(relative));
}

void tst_cmdRename::select(const QList<qint32> &indexes)
{
    for (qint32 index : indexes)
        filFiles(*m_window)->setSelected(index, true);
}

void tst_cmdRename::pressRename()
{
    QTest::mouseClick(cmdRename(*m_window), Qt::LeftButton);
    // A batch runs on from the event loop once it has taken a moment (a loaded machine's syncs).
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->runner().isRunning(), 30000);
}

QStringList tst_cmdRename::entries(const ComboBox *box) const
{
    QStringList list;
    for (int i = 0; i < box->ListCount(); ++i)
        list.append(box->List(i));
    return list;
}

void tst_cmdRename::blankNameAsksForOne()
{
    m_tree->create({u"f/a.jpg"_s});
    showFolder(u"f"_s);
    select({0});
    cmbStub(*m_window)->setText(u"   "_s);

    pressRename();
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes.at(0).prompt, u"You haven't specified a new name for the files."_s);
    QCOMPARE(m_boxes.at(0).title, u"No name specified."_s);
    QCOMPARE(m_boxes.at(0).buttons, 48);
    // The window stays busy while the box is up.
    QVERIFY(!m_boxes.at(0).formEnabled);
    QCOMPARE(m_boxes.at(0).pointer, Screen::vbHourglass);

    QCOMPARE(m_tree->listing(), (QStringList{u"f/"_s, u"f/a.jpg"_s}));
    QCOMPARE(cmbStub(*m_window)->ListCount(), 0);
    QCOMPARE(cmbTarget(*m_window)->ListCount(), 0);
    QCOMPARE(cmbMask(*m_window)->ListCount(), 0);
    QCOMPARE(filFiles(*m_window)->selectedCount(), 1);
    QVERIFY(formEnabled(m_window.get()));
    QCOMPARE(Screen::MousePointer(), Screen::vbDefault);
}

void tst_cmdRename::unreadableNextIsReported_data()
{
    QTest::addColumn<QString>("next");
    QTest::newRow("letters") << u"abc"_s;
    QTest::newRow("above the 32-bit range") << u"3000000000"_s;
    QTest::newRow("empty") << QString();
}

void tst_cmdRename::unreadableNextIsReported()
{
    QFETCH(QString, next);
    m_tree->create({u"f/a.jpg"_s});
    showFolder(u"f"_s);
    select({0});
    cmbStub(*m_window)->setText(u"Holiday"_s);
    txtNext(*m_window)->setText(next);
    m_tree->create({u"f/later.jpg"_s});

    pressRename();
    QCOMPARE(m_boxes.size(), 1);
    QVERIFY2(m_boxes.at(0).prompt.startsWith(u"Error in function cmdRename_Click().\r\n"_s),
             qPrintable(m_boxes.at(0).prompt));
    QCOMPARE(m_boxes.at(0).title, u"Error!"_s);
    QVERIFY(!m_boxes.at(0).formEnabled);

    // Nothing renamed, the list not read again, no history changed; the window usable again.
    QCOMPARE(m_tree->listing(), (QStringList{u"f/"_s, u"f/a.jpg"_s, u"f/later.jpg"_s}));
    QCOMPARE(filFiles(*m_window)->ListCount(), 1);
    QCOMPARE(cmbStub(*m_window)->ListCount(), 0);
    QVERIFY(formEnabled(m_window.get()));
    QCOMPARE(Screen::MousePointer(), Screen::vbDefault);
}

void tst_cmdRename::firstAndThirdOfThreeSelected()
{
    m_tree->create({u"f/a.jpg"_s, u"f/b.jpg"_s, u"f/c.jpg"_s});
    showFolder(u"f"_s);
    select({0, 2});
    cmbStub(*m_window)->setText(u"Holiday"_s);

    pressRename();
    QVERIFY(m_boxes.isEmpty());
    QCOMPARE(m_tree->listing(),
             (QStringList{u"f/"_s, u"f/Holiday001.jpg"_s, u"f/Holiday002.jpg"_s, u"f/b.jpg"_s}));
    // The list shows the folder as it is now, with nothing selected.
    QCOMPARE(filFiles(*m_window)->ListCount(), 3);
    QCOMPARE(filFiles(*m_window)->List(0), u"b.jpg"_s);
    QCOMPARE(filFiles(*m_window)->selectedCount(), 0);
    // The number reached is not written back.
    QCOMPARE(txtNext(*m_window)->Text(), u"1"_s);
    QVERIFY(m_window->isVisible());
    QVERIFY(formEnabled(m_window.get()));
    QCOMPARE(Screen::MousePointer(), Screen::vbDefault);
}

void tst_cmdRename::noEntrySelectedStillRecordsTheHistories()
{
    m_tree->create({u"f/a.jpg"_s});
    showFolder(u"f"_s);
    cmbStub(*m_window)->setText(u"Holiday"_s);
    cmbMask(*m_window)->setText(u"*.jpg"_s);
    m_tree->create({u"f/later.jpg"_s});

    pressRename();
    QCOMPARE(m_tree->listing(), (QStringList{u"f/"_s, u"f/a.jpg"_s, u"f/later.jpg"_s}));
    QCOMPARE(filFiles(*m_window)->ListCount(), 2);
    QCOMPARE(entries(cmbStub(*m_window)), QStringList{u"Holiday"_s});
    QCOMPARE(entries(cmbMask(*m_window)), QStringList{u"*.jpg"_s});
    // An empty target text is an entry like any other.
    QCOMPARE(entries(cmbTarget(*m_window)), QStringList{QString()});
}

void tst_cmdRename::historiesMoveTheUsedTextsToTheTop()
{
    m_tree->create({u"f/a.jpg"_s, u"f/b.txt"_s});
    showFolder(u"f"_s);
    for (const QString &stub : {u"Trip"_s, u"Holiday"_s})
        cmbStub(*m_window)->AddItem(stub);
    for (const QString &mask : {u"*.txt"_s, u"*.JPG"_s})
        cmbMask(*m_window)->AddItem(mask);
    cmbTarget(*m_window)->AddItem(u"/elsewhere"_s);
    cmbStub(*m_window)->setText(u"holiday"_s);
    cmbMask(*m_window)->setText(u"*.jpg"_s);
    // Moving is off, yet the target text goes to the top of its history too.
    chkMove(*m_window)->setValue(CheckBox::vbUnchecked);
    cmbTarget(*m_window)->setText(u"/sorted"_s);
    select({0});

    pressRename();
    // The engine used the text as typed; the history keeps the stored spelling.
    QCOMPARE(m_tree->listing(), (QStringList{u"f/"_s, u"f/b.txt"_s, u"f/holiday001.jpg"_s}));
    QCOMPARE(entries(cmbStub(*m_window)), (QStringList{u"Holiday"_s, u"Trip"_s}));
    QCOMPARE(cmbStub(*m_window)->Text(), u"Holiday"_s);
    QCOMPARE(entries(cmbMask(*m_window)), (QStringList{u"*.JPG"_s, u"*.txt"_s}));
    QCOMPARE(cmbMask(*m_window)->Text(), u"*.JPG"_s);
    // Choosing the stored mask applied it to the list again.
    QCOMPARE(filFiles(*m_window)->Pattern(), u"*.JPG"_s);
    QCOMPARE(entries(cmbTarget(*m_window)), (QStringList{u"/sorted"_s, u"/elsewhere"_s}));
    QCOMPARE(cmbTarget(*m_window)->Text(), u"/sorted"_s);
}

void tst_cmdRename::twoBatchesStartFromTheSameNext()
{
    m_tree->create({u"one/a.jpg"_s, u"one/b.jpg"_s, u"two/c.jpg"_s, u"two/d.jpg"_s});
    cmbStub(*m_window)->setText(u"Holiday"_s);
    txtNext(*m_window)->setText(u"5"_s);
    txtIncrement(*m_window)->setText(u"2"_s);

    showFolder(u"one"_s);
    select({0, 1});
    pressRename();
    showFolder(u"two"_s);
    select({0, 1});
    pressRename();

    QVERIFY(m_boxes.isEmpty());
    QCOMPARE(m_tree->listing(),
             (QStringList{u"one/"_s, u"one/Holiday005.jpg"_s, u"one/Holiday007.jpg"_s, u"two/"_s,
                          u"two/Holiday005.jpg"_s, u"two/Holiday007.jpg"_s}));
    QCOMPARE(txtNext(*m_window)->Text(), u"5"_s);
}

void tst_cmdRename::commandLineRunClosesAfterOneBatch()
{
    m_tree->create({u"f/a.jpg"_s});
    showFolder(u"f"_s);
    select({0});
    cmbStub(*m_window)->setText(u"Holiday"_s);
    m_window->mbCommandLine = true;
    // The settings the window keeps, under the names it has before start-up names the program.
    const CRegSettings settings;
    QVERIFY(settings.SaveSetting(u"Settings"_s, u"LastStub"_s, u"stale"_s));
    QVERIFY(settings.SaveSetting(u"Settings"_s, u"Stub0"_s, u"stale"_s));
    CloseCounter counter;
    m_window->installEventFilter(&counter);

    pressRename();
    QCOMPARE(m_tree->listing(), (QStringList{u"f/"_s, u"f/Holiday001.jpg"_s}));
    QCOMPARE(entries(cmbStub(*m_window)), QStringList{u"Holiday"_s});
    // Closed, not merely hidden: the window unloaded, which saved its settings, histories
    // included, and it is gone from the screen.
    QCOMPARE(counter.closes, 1);
    QVERIFY(!m_window->isVisible());
    QCOMPARE(settings.GetSetting(u"Settings"_s, u"LastStub"_s, QString()), u"Holiday"_s);
    QCOMPARE(settings.GetSetting(u"Settings"_s, u"Stub0"_s, QString()), u"Holiday"_s);
}

void tst_cmdRename::entriesPastIndex32767AreRenamed()
{
    // A 16-bit loop index would wrap before it reached these entries.
    constexpr int count = 32770;
    m_tree->create({u"big/"_s});
    for (int i = 0; i < count; ++i) {
        QFile file(m_tree->path(u"big/f%1.jpg"_s.arg(i, 5, 10, QLatin1Char('0'))));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    showFolder(u"big"_s);
    QCOMPARE(filFiles(*m_window)->ListCount(), count);
    select({0, 32768, 32769});
    cmbStub(*m_window)->setText(u"z"_s);

    pressRename();
    QVERIFY(m_boxes.isEmpty());
    QVERIFY(QFile::exists(m_tree->path(u"big/z001.jpg"_s)));
    QVERIFY(QFile::exists(m_tree->path(u"big/z002.jpg"_s)));
    QVERIFY(QFile::exists(m_tree->path(u"big/z003.jpg"_s)));
    QVERIFY(!QFile::exists(m_tree->path(u"big/f00000.jpg"_s)));
    QVERIFY(!QFile::exists(m_tree->path(u"big/f32768.jpg"_s)));
    QVERIFY(!QFile::exists(m_tree->path(u"big/f32769.jpg"_s)));
    QVERIFY(QFile::exists(m_tree->path(u"big/f32767.jpg"_s)));
}

void tst_cmdRename::engineGuardNestsInsideTheBatchGuard_data()
{
    QTest::addColumn<bool>("insideBatch");

    QTest::newRow("inside the batch's guard the window stays busy after the rename") << true;
    QTest::newRow("on its own the window is busy for the rename and usable after it") << false;
}

void tst_cmdRename::engineGuardNestsInsideTheBatchGuard()
{
    QFETCH(bool, insideBatch);
    m_tree->create({u"f/a.jpg"_s});
    showFolder(u"f"_s);
    cmbStub(*m_window)->setText(u"Holiday"_s);
    qint32 number = 1;

    std::optional<clsSetDisabled> batch;
    if (insideBatch) {
        batch.emplace();
        batch->setTargetForm(m_window.get());
    }
    const int requests = Screen::pointerRequests();
    m_window->subRename(0, number);

    // On its own the rename put the hourglass up and took it down again; inside the batch's
    // guard it found the window busy and sent nothing...
    QCOMPARE(Screen::pointerRequests() - requests, insideBatch ? 0 : 2);
    // ...and its end gave back what it found: the batch's busy window, or a usable one.
    QCOMPARE(formEnabled(m_window.get()), !insideBatch);
    QCOMPARE(Screen::MousePointer(), insideBatch ? Screen::vbHourglass : Screen::vbDefault);
    batch.reset();
    QVERIFY(formEnabled(m_window.get()));
    QCOMPARE(Screen::MousePointer(), Screen::vbDefault);
    QCOMPARE(number, 2);
    QCOMPARE(m_tree->listing(), (QStringList{u"f/"_s, u"f/Holiday001.jpg"_s}));
}

void tst_cmdRename::treeWithoutSelectionStillRenamesInTheListsFolder()
{
    m_tree->create({u"f/a.jpg"_s});
    showFolder(u"f"_s);
    FolderTreeview1(*m_window)->setCurrentIndex(QModelIndex());
    QCOMPARE(FolderTreeview1(*m_window)->SelectedPath(), QString());
    select({0});
    cmbStub(*m_window)->setText(u"Holiday"_s);

    // The names are looked up in the folder the list shows, never at the root.
    pressRename();
    QCOMPARE(m_tree->listing(), (QStringList{u"f/"_s, u"f/Holiday001.jpg"_s}));
}

QTEST_MAIN(tst_cmdRename)
#include "tst_cmdrename.moc"

void tst_cmdRename::previewAndStatusLineShowWhatTheBatchDoes()
{
    m_tree->create({u"f/a.jpg"_s, u"f/b.jpg"_s, u"f/Holiday001.jpg"_s, u"f/Holiday003.jpg"_s});
    showFolder(u"f"_s);
    // In list order: a.jpg, b.jpg, Holiday001.jpg, Holiday003.jpg; "Next available".
    select({0, 1});
    cmbStub(*m_window)->setText(u"Holiday"_s);
    mnuViewPreview(*m_window)->trigger();
    frmPreview *preview = m_window->preview();
    QVERIFY(preview && preview->isVisible());
    QCOMPARE(preview->windowTitle(), u"Preview - Varnoke"_s);
    QCOMPARE(preview->model()->rowCount(), 2);
    QCOMPARE(preview->model()->index(0, 1).data().toString(), u"Holiday002.jpg"_s);
    QCOMPARE(preview->model()->index(1, 1).data().toString(), u"Holiday004.jpg"_s);
    QCOMPARE(lblStatus(*m_window)->text(), u"2 of 4 selected - Holiday002.jpg to Holiday004.jpg"_s);

    // A change of the choices is followed, a moment later.
    txtNext(*m_window)->setText(u"5"_s);
    QTRY_COMPARE(preview->model()->index(0, 1).data().toString(), u"Holiday005.jpg"_s);
    txtNext(*m_window)->setText(u"1"_s);
    QTRY_COMPARE(preview->model()->index(0, 1).data().toString(), u"Holiday002.jpg"_s);

    // The batch does what the preview said, and the line says what it did. The name was used
    // before, so the batch moves it to the top of its history.
    cmbStub(*m_window)->AddItem(u"Party"_s);
    cmbStub(*m_window)->AddItem(u"Holiday"_s);
    pressRename();
    QCOMPARE(m_tree->listing(),
             (QStringList{u"f/"_s, u"f/Holiday001.jpg"_s, u"f/Holiday002.jpg"_s,
                          u"f/Holiday003.jpg"_s, u"f/Holiday004.jpg"_s}));
    QCOMPARE(lblStatus(*m_window)->text(), u"2 renamed"_s);
    // ...until the next change.
    QTest::qWait(300);
    QCOMPARE(lblStatus(*m_window)->text(), u"2 renamed"_s);
    select({1});
    QTRY_COMPARE(lblStatus(*m_window)->text(), u"1 of 4 selected - Holiday005.jpg"_s);

    // With the preview closed the line still counts and names what was left alone.
    preview->close();
    cmbStub(*m_window)->setText(u"a/b"_s);
    pressRename();
    QVERIFY2(lblStatus(*m_window)->text().startsWith(u"0 renamed, 1 not renamed ("_s),
             qPrintable(lblStatus(*m_window)->text()));
    QVERIFY2(lblStatus(*m_window)->toolTip().startsWith(u"Holiday002.jpg: "_s),
             qPrintable(lblStatus(*m_window)->toolTip()));
    cmbStub(*m_window)->setText(u"Trip"_s);
    select({0, 1});
    pressRename();
    QCOMPARE(lblStatus(*m_window)->text(), u"2 renamed"_s);
    QCOMPARE(lblStatus(*m_window)->toolTip(), QString());

    // The preview's place is kept with the window's.
    preview->setGeometry(200, 150, 420, 260);
    m_window->close();
    QVERIFY(!preview->isVisible());
    QCOMPARE(GetSetting(AppTitle(), u"frmPreview"_s, u"Width"_s, QString()),
             QString::number(twipsFromPixels(preview->frameGeometry().width())));
}

void tst_cmdRename::movedBatchNamesItsFolder()
{
    // A folder name long enough that no status line holds it.
    const QString deep = u"sorted/"_s + QString(160, u'x') + u"/end"_s;
    m_tree->create({u"f/a.jpg"_s, u"f/b.jpg"_s, u"f/c.jpg"_s, deep + u'/'});
    showFolder(u"f"_s);
    select({0, 1});
    cmbStub(*m_window)->setText(u"Holiday"_s);
    chkMove(*m_window)->setValue(CheckBox::vbChecked);
    cmbTarget(*m_window)->setText(m_tree->path(u"sorted"_s));
    pressRename();
    QCOMPARE(m_tree->listing().filter(u"Holiday"_s),
             (QStringList{u"sorted/Holiday001.jpg"_s, u"sorted/Holiday002.jpg"_s}));
    QCOMPARE(lblStatus(*m_window)->text(), u"2 moved to %1"_s.arg(m_tree->path(u"sorted"_s)));

    // The folder gives way in its middle; the count and the folder's own name stay in view, and
    // the window keeps its width.
    const int windowWidth = m_window->width();
    select({0});
    cmbTarget(*m_window)->setText(m_tree->path(deep));
    pressRename();
    QVERIFY(QFile::exists(m_tree->path(deep + u"/Holiday001.jpg"_s)));
    const QLabel *line = lblStatus(*m_window);
    QVERIFY2(line->text().startsWith(u"1 moved to /"_s), qPrintable(line->text()));
    QVERIFY2(line->text().endsWith(u"xxx/end"_s), qPrintable(line->text()));
    QVERIFY2(line->text().contains(QChar(0x2026)), qPrintable(line->text()));
    QVERIFY(line->fontMetrics().horizontalAdvance(line->text()) <= line->contentsRect().width());
    QCOMPARE(m_window->width(), windowWidth);
}

void tst_cmdRename::numbersPastTheirDigitsAreTold()
{
    m_tree->create({u"f/a.jpg"_s, u"f/b.jpg"_s, u"f/c.jpg"_s});
    showFolder(u"f"_s);
    select({0, 1, 2});
    cmbStub(*m_window)->setText(u"Holiday"_s);
    txtNext(*m_window)->setText(u"999"_s);
    mnuViewPreview(*m_window)->trigger();
    frmPreview *preview = m_window->preview();
    QVERIFY(preview && preview->isVisible());
    const QString two = u"2 numbers have more digits than the 3 chosen"_s;
    QCOMPARE(preview->lblCounts->text(), u"3 files: 3 renamed - "_s + two);
    QVERIFY(
        preview->model()->index(1, PlanModel::NewNameColumn).data(PlanModel::WarningRole).toBool());
    QVERIFY(!preview->model()
                 ->index(0, PlanModel::NewNameColumn)
                 .data(PlanModel::WarningRole)
                 .toBool());
    QCOMPARE(lblStatus(*m_window)->text(),
             u"3 of 3 selected - Holiday999.jpg to Holiday1001.jpg - "_s + two);
    QCOMPARE(lblStatus(*m_window)->toolTip(), two);

    // Four digits hold them all.
    txtDigits(*m_window)->setText(u"4"_s);
    QTRY_COMPARE(preview->lblCounts->text(), u"3 files: 3 renamed"_s);
    QCOMPARE(lblStatus(*m_window)->text(),
             u"3 of 3 selected - Holiday0999.jpg to Holiday1001.jpg"_s);
    QCOMPARE(lblStatus(*m_window)->toolTip(), QString());

    // A line too narrow for the note leaves it to the tooltip.
    txtDigits(*m_window)->setText(u"3"_s);
    m_window->resize(m_window->minimumWidth(), m_window->height());
    cmbStub(*m_window)->setText(u"Holiday in the mountains, summer of the long walks"_s);
    QTRY_COMPARE(lblStatus(*m_window)->toolTip(), two);
    QVERIFY2(!lblStatus(*m_window)->text().contains(two), qPrintable(lblStatus(*m_window)->text()));
}

void tst_cmdRename::bigBatchNamesItsEnds()
{
    // More files than a play-through is made for while the preview is closed.
    constexpr int count = 12000;
    m_tree->create({u"big/"_s, u"big/Trip0002.jpg"_s});
    for (int i = 0; i < count; ++i) {
        QFile file(m_tree->path(u"big/f%1.jpg"_s.arg(i, 5, 10, QLatin1Char('0'))));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    showFolder(u"big"_s);
    int keyCode = 65;
    int shift = 2;
    m_window->filFiles_KeyUp(keyCode, shift);
    txtDigits(*m_window)->setText(u"5"_s);
    cmbStub(*m_window)->setText(u"Holiday"_s);
    const QLabel *line = lblStatus(*m_window);
    QTRY_COMPARE(line->text(),
                 u"12,001 of 12,001 selected - Holiday00001.jpg to Holiday12001.jpg"_s);
    QCOMPARE(line->toolTip(), QString());

    // Numbers past their digits are counted there too.
    txtDigits(*m_window)->setText(u"4"_s);
    QTRY_COMPARE(line->toolTip(), u"2,002 numbers have more digits than the 4 chosen"_s);
    QVERIFY2(line->text().startsWith(u"12,001 of 12,001 selected - Holiday0001.jpg to "_s
                                     u"Holiday12001.jpg"_s),
             qPrintable(line->text()));

    // A name taken leaves the series to a play-through, which a batch this big does not get
    // while typing: the line counts the files alone rather than name the wrong ones.
    cmbStub(*m_window)->setText(u"Trip"_s);
    QTRY_COMPARE(line->text(), u"12,001 of 12,001 selected"_s);
    QCOMPARE(line->toolTip(), QString());
}

void tst_cmdRename::slowBatchShowsProgressAndStops_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Esc in the window") << u"esc"_s;
    QTest::newRow("the Cancel button") << u"cancel"_s;
    QTest::newRow("closing the window") << u"close"_s;
}

void tst_cmdRename::slowBatchShowsProgressAndStops()
{
    QFETCH(QString, how);
    QStringList files;
    for (int i = 1; i <= 40; ++i)
        files << u"f/IMG_%1.jpg"_s.arg(i, 4, 10, QChar(u'0'));
    m_tree->create(files);
    showFolder(u"f"_s);
    filFiles(*m_window)->selectItems({0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                      14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27,
                                      28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39});
    cmbStub(*m_window)->setText(u"Holiday"_s);

    bool progressShown = false;
    QString progress;
    bool otherInputBlocked = false;
    qsizetype done = 0;
    const QMetaObject::Connection slow
        = connect(&m_window->runner(), &BatchRunner::fileRenamed, this,
                  [&](qsizetype, const RenameOutcome &) {
                      QTest::qSleep(15); // a slow disk
                      if (++done != 25)
                          return;
                      progressShown = fraProgress(*m_window)->isVisible();
                      progress = lblProgress(*m_window)->text();
                      // Every other control stays deaf...
                      QTest::keyClick(txtNext(*m_window), Qt::Key_5);
                      otherInputBlocked = txtNext(*m_window)->Text() == u"1"_s;
                      // ...but the batch can be stopped.
                      if (how == u"esc"_s)
                          QTest::keyClick(cmbStub(*m_window), Qt::Key_Escape);
                      else if (how == u"cancel"_s)
                          QTest::mouseClick(cmdCancel(*m_window), Qt::LeftButton);
                      else
                          m_window->close();
                  });
    QTest::mouseClick(cmdRename(*m_window), Qt::LeftButton);
    // The batch goes on from the event loop, and the window paints meanwhile.
    QVERIFY(m_window->runner().isRunning());
    QTRY_VERIFY(!m_window->runner().isRunning());
    disconnect(slow);

    QVERIFY(progressShown);
    QCOMPARE(progress.section(u' ', 1), u"of 40 files"_s);
    QVERIFY(otherInputBlocked);
    // The files done stay done; the batch stopped before the next one.
    const QStringList listing = m_tree->listing();
    QCOMPARE(listing.filter(u"Holiday"_s).size(), 25);
    QCOMPARE(listing.filter(u"IMG_"_s).size(), 15);
    QVERIFY(!fraProgress(*m_window)->isVisible());
    QCOMPARE(lblStatus(*m_window)->text(), u"25 renamed - cancelled, 15 left as they were"_s);
    QCOMPARE(m_window->isVisible(), how != u"close"_s);
    // The window takes input again.
    QVERIFY(formEnabled(m_window.get()));
}
