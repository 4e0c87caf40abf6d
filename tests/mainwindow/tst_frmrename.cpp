#include "mainwindow/frmrename.h"
#include "platform/forms/checkbox.h"
#include "platform/forms/combobox.h"
#include "platform/forms/designscale.h"
#include "platform/forms/filelistbox.h"
#include "platform/forms/foldertreeview.h"
#include "platform/forms/msgboxrecorder.h"
#include "platform/forms/optionbuttonarray.h"
#include "platform/forms/textbox.h"
#include "support/testhive.h"
#include "support/windowcontrols.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace platform;

// The window as designed: its controls, their containers, captions and places, the tab order,
// the menus, and the keys the window itself answers.
class tst_frmRename : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void designedControls_data();
    void designedControls();
    void initialContents();
    void tabOrderFollowsTheDesign();
    void firstFocusIsOnTheFolderTree();
    void menus();
    void everyNameFindsOneObject();
    void enterPressesRenameAndEscPressesExit_data();
    void enterPressesRenameAndEscPressesExit();
    void focusedButtonTakesEnterItself();
    void accessKeyPressesExit();

private:
    TestHive m_hive;
    std::unique_ptr<frmRename> m_window;
};

void tst_frmRename::init()
{
    m_window = std::make_unique<frmRename>();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void tst_frmRename::cleanup()
{
    m_window.reset();
}

// How a control may differ from its design at the desktop's font: not at all; growing to the
// right (and a label down) for its caption; moved with the rest of its frame's contents clear of
// the style's title and lines; or, for arrows, beside their field.
enum class Placement { Exact, Captioned, InFrame, CaptionedInFrame, Arrows };

void tst_frmRename::designedControls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("container");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRectF>("twips"); // left, top, width, height in the design
    QTest::addColumn<int>("placement");

    const auto row = [](const char *name, const char *container, const QString &caption,
                        QRectF twips, Placement placement = Placement::Exact) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(container)
                            << caption << twips << int(placement);
    };
    row("cmdRename", "fraControls", u"Rename"_s, {5595, 855, 1956, 420});
    row("cmbMask", "fraControls", QString(), {5595, 360, 1956, 315});
    row("Frame3", "fraControls", u"Leading zeros"_s, {3765, 780, 1548, 1140});
    row("chkEnable", "Frame3", u"Enable"_s, {120, 288, 816, 204}, Placement::CaptionedInFrame);
    row("txtDigits", "Frame3", u"3"_s, {75, 705, 624, 300}, Placement::InFrame);
    row("udnDigits", "Frame3", QString(), {735, 690, 375, 375}, Placement::Arrows);
    row("Frame4", "fraControls", u"Duplicate Name Behaviour"_s, {90, 780, 3396, 1140});
    row("Picture2", "Frame4", QString(), {105, 210, 3225, 855}, Placement::InFrame);
    row("optDuplicate0", "Picture2", u"Overwrite existing"_s, {0, 0, 1740, 204},
        Placement::Captioned);
    row("optDuplicate1", "Picture2", u"Next available"_s, {0, 240, 1740, 204},
        Placement::Captioned);
    row("optDuplicate2", "Picture2", u"Find highest free number"_s, {0, 468, 2760, 204},
        Placement::Captioned);
    row("cmdClose", "fraControls", u"E&xit"_s, {5595, 1425, 1956, 420});
    row("cmbStub", "fraControls", QString(), {120, 390, 3060, 315});
    row("txtNext", "fraControls", u"1"_s, {3255, 375, 495, 300});
    row("txtIncrement", "fraControls", u"1"_s, {4275, 375, 624, 300});
    row("chkMove", "fraControls", u"Move to new directory"_s, {150, 2010, 1560, 324},
        Placement::Captioned);
    row("cmdBrowse", "fraControls", u"..."_s, {7080, 2010, 480, 276});
    row("cmbTarget", "fraControls", QString(), {1875, 2010, 5124, 315});
    row("udnNext", "fraControls", QString(), {3780, 345, 375, 375}, Placement::Arrows);
    row("udnIncrement", "fraControls", QString(), {4920, 345, 375, 375}, Placement::Arrows);
    row("Label3", "fraControls", u"Increment"_s, {4275, 135, 735, 210}, Placement::Captioned);
    row("Label1", "fraControls", u"New name"_s, {90, 135, 1515, 180}, Placement::Captioned);
    row("Label2", "fraControls", u"Next"_s, {3240, 135, 570, 180}, Placement::Captioned);
    row("Label4", "fraControls", u"File Mask"_s, {5595, 135, 690, 195}, Placement::Captioned);
}

void tst_frmRename::designedControls()
{
    QFETCH(QString, name);
    QFETCH(QString, container);
    QFETCH(QString, caption);
    QFETCH(QRectF, twips);
    QFETCH(int, placement);

    const auto *control = m_window->findChild<QWidget *>(name);
    QVERIFY(control);
    QCOMPARE(control->parentWidget()->objectName(), container);

    QString text;
    if (const auto *button = qobject_cast<const QAbstractButton *>(control))
        text = button->text();
    else if (const auto *label = qobject_cast<const QLabel *>(control))
        text = label->text();
    else if (const auto *frame = qobject_cast<const QGroupBox *>(control))
        text = frame->title();
    else if (const auto *edit = qobject_cast<const QLineEdit *>(control))
        text = edit->text();
    else if (const auto *combo = qobject_cast<const ComboBox *>(control))
        text = combo->Text();
    // The caption as shown; the marker of an access key is not part of it.
    const auto shown
        = [](QString caption) { return caption.remove(QRegularExpression(u"&(?!&)"_s)); };
    QCOMPARE(shown(text), shown(caption));

    // The design at the window's scale: the desktop's font against the design's.
    const QRect pixels = designRect(twips.left(), twips.top(), twips.width(), twips.height(),
                                    m_window->designScale());
    switch (Placement(placement)) {
    case Placement::Exact:
        QCOMPARE(control->geometry(), pixels);
        break;
    case Placement::Captioned:
        QCOMPARE(control->pos(), pixels.topLeft());
        QVERIFY(control->width() >= pixels.width());
        QVERIFY(control->height() >= pixels.height());
        break;
    case Placement::InFrame:
    case Placement::CaptionedInFrame:
        // Moved down or right by a few pixels at most, never up or left.
        QVERIFY(control->x() >= pixels.x() && control->x() <= pixels.x() + 8);
        QVERIFY(control->y() >= pixels.y() && control->y() <= pixels.y() + 12);
        QCOMPARE(control->height(), pixels.height());
        if (Placement(placement) == Placement::InFrame)
            QCOMPARE(control->width(), pixels.width());
        else
            QVERIFY(control->width() >= pixels.width());
        break;
    case Placement::Arrows:
        QCOMPARE(control->width(), pixels.width());
        break;
    }
}

void tst_frmRename::initialContents()
{
    frmRename &w = *m_window;
    QCOMPARE(w.windowTitle(), u"Varnoke"_s);
    QCOMPARE(w.objectName(), u"frmRename"_s);
    QCOMPARE(FolderTreeview1(w)->parentWidget(), w.centralWidget());
    QCOMPARE(filFiles(w)->parentWidget(), w.centralWidget());
    QCOMPARE(fraControls(w)->parentWidget(), w.centralWidget());
    QCOMPARE(filFiles(w)->MultiSelect(), ListControl::vbMultiSelectExtended);

    QCOMPARE(txtNext(w)->Text(), u"1"_s);
    QCOMPARE(txtIncrement(w)->Text(), u"1"_s);
    QCOMPARE(txtDigits(w)->Text(), u"3"_s);
    QCOMPARE(chkEnable(w)->Value(), CheckBox::vbChecked);
    QCOMPARE(optDuplicate(w)->Count(), 3);
    QVERIFY(!(*optDuplicate(w))(0)->Value());
    QVERIFY((*optDuplicate(w))(1)->Value());
    QVERIFY(!(*optDuplicate(w))(2)->Value());
    // The design's choice was not clicked: nothing is recorded yet.
    QCOMPARE((*optDuplicate(w))(0)->Tag(), QString());
    // Grey, with the target controls off until start-up settles them.
    QCOMPARE(chkMove(w)->Value(), CheckBox::vbGrayed);
    QVERIFY(!cmbTarget(w)->isEnabled());
    QVERIFY(!cmdBrowse(w)->isEnabled());
    QCOMPARE(cmbStub(w)->Text(), QString());
    QCOMPARE(cmbStub(w)->ListCount(), 0);
    QCOMPARE(cmbMask(w)->ListCount(), 0);
    QCOMPARE(cmbTarget(w)->ListCount(), 0);
    QVERIFY(!w.mbCommandLine);
    QVERIFY(cmdRename(w)->isDefault());
}

void tst_frmRename::tabOrderFollowsTheDesign()
{
    const QStringList expected = {
        u"FolderTreeview1"_s, u"filFiles"_s,      u"cmbTarget"_s,     u"cmdBrowse"_s,
        u"chkMove"_s,         u"txtIncrement"_s,  u"txtNext"_s,       u"cmbStub"_s,
        u"cmdClose"_s,        u"optDuplicate0"_s, u"optDuplicate1"_s, u"optDuplicate2"_s,
        u"txtDigits"_s,       u"chkEnable"_s,     u"cmbMask"_s,       u"cmdRename"_s,
    };
    // Walk the focus chain once round from the tree, naming each control the way the design
    // does (the text part of a combo box belongs to the combo box).
    QStringList order;
    QWidget *widget = FolderTreeview1(*m_window);
    do {
        QWidget *named = widget;
        if (qobject_cast<QLineEdit *>(widget) && qobject_cast<ComboBox *>(widget->parentWidget()))
            named = widget->parentWidget();
        if (expected.contains(named->objectName())
            && (order.isEmpty() || order.constLast() != named->objectName()))
            order.append(named->objectName());
        widget = widget->nextInFocusChain();
    } while (widget != FolderTreeview1(*m_window));
    QCOMPARE(order, expected);
}

void tst_frmRename::firstFocusIsOnTheFolderTree()
{
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QCOMPARE(QApplication::focusWidget(), FolderTreeview1(*m_window));
}

void tst_frmRename::menus()
{
    const auto texts = [](const QMenu *menu) {
        QStringList items;
        for (const QAction *action : menu->actions())
            items.append(action->isSeparator() ? u"-"_s : action->text());
        return items;
    };
    QCOMPARE(mnuFile(*m_window)->title(), u"&File"_s);
    QCOMPARE(texts(mnuFile(*m_window)),
             (QStringList{u"&Undo Last Batch"_s, u"-"_s, u"Clear &name history"_s,
                          u"Clear &directory history"_s, u"-"_s, u"E&xit"_s}));
    QCOMPARE(mnuFileUndo(*m_window)->shortcut(), QKeySequence(u"Ctrl+Z"_s));
    // Nothing to undo in a journal without batches.
    QVERIFY(!mnuFileUndo(*m_window)->isEnabled());
    QCOMPARE(mnuHelp(*m_window)->title(), u"&Help"_s);
    QCOMPARE(texts(mnuHelp(*m_window)), QStringList{u"&About"_s});
    // The View menu, between File and Help, opens the preview.
    QCOMPARE(mnuView(*m_window)->title(), u"&View"_s);
    QCOMPARE(texts(mnuView(*m_window)), QStringList{u"&Preview"_s});
    QCOMPARE(mnuViewPreview(*m_window)->shortcut(), QKeySequence(u"Ctrl+P"_s));
    const QList<QAction *> bar = m_window->menuBar()->actions();
    QCOMPARE(bar.size(), 3);
    QCOMPARE(bar.at(0)->menu(), mnuFile(*m_window));
    QCOMPARE(bar.at(1)->menu(), mnuView(*m_window));
    QCOMPARE(bar.at(2)->menu(), mnuHelp(*m_window));
    // Every item, separators too, is found by its design name.
    QStringList names;
    for (const QAction *action : mnuFile(*m_window)->actions())
        names.append(action->objectName());
    QCOMPARE(names,
             (QStringList{u"mnuFileUndo"_s, u"mnuFileUndoSep"_s, u"mnuFileClearNameHistory"_s,
                          u"mnuFileClearDirectoryHistory"_s, u"mnuFileSep"_s, u"mnuFileExit"_s}));

    // The menu's Exit closes the window as the Exit button does.
    mnuFileExit(*m_window)->trigger();
    QVERIFY(!m_window->isVisible());
}

void tst_frmRename::everyNameFindsOneObject()
{
    // A tool that looks a control up by its name finds that control and nothing else, in the
    // window and in the preview it holds. Qt's own parts, named qt_..., repeat in every view.
    mnuViewPreview(*m_window)->trigger();
    QVERIFY(m_window->preview());
    QMap<QString, int> seen;
    for (const QObject *object : m_window->findChildren<QObject *>()) {
        if (!object->objectName().isEmpty() && !object->objectName().startsWith(u"qt_"_s))
            ++seen[object->objectName()];
    }
    QStringList twice;
    for (auto it = seen.cbegin(); it != seen.cend(); ++it) {
        if (it.value() > 1)
            twice.append(it.key());
    }
    QVERIFY2(twice.isEmpty(), qPrintable(twice.join(u", "_s)));
    QVERIFY(seen.contains(u"tblPlan"_s));
}

void tst_frmRename::enterPressesRenameAndEscPressesExit_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("renames");
    QTest::addColumn<bool>("closes");

    for (const char *focus :
         {"cmbStub", "txtNext", "FolderTreeview1", "filFiles", "chkMove", "optDuplicate1"}) {
        QTest::addRow("Enter in %s presses Rename", focus)
            << QString::fromLatin1(focus) << int(Qt::Key_Return) << true << false;
        QTest::addRow("Esc in %s presses Exit", focus)
            << QString::fromLatin1(focus) << int(Qt::Key_Escape) << false << true;
    }
    QTest::newRow("keypad Enter presses Rename")
        << u"cmbStub"_s << int(Qt::Key_Enter) << true << false;
}

void tst_frmRename::enterPressesRenameAndEscPressesExit()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(bool, renames);
    QFETCH(bool, closes);

    MsgBoxRecorder boxes;
    chkMove(*m_window)->setValue(CheckBox::vbChecked);
    QSignalSpy rename(cmdRename(*m_window), &QPushButton::clicked);
    QSignalSpy exit(cmdClose(*m_window), &QPushButton::clicked);
    auto *control = m_window->findChild<QWidget *>(focus);
    QVERIFY(control);
    QWidget *target = control->focusProxy() ? control->focusProxy() : control;

    QTest::keyClick(target, Qt::Key(key),
                    key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    QCOMPARE(rename.count(), renames ? 1 : 0);
    QCOMPARE(exit.count(), closes ? 1 : 0);
    QCOMPARE(m_window->isVisible(), !closes);
    // Rename with no name given answers with its message.
    QCOMPARE(boxes.boxes().size(), renames ? 1 : 0);
}

void tst_frmRename::focusedButtonTakesEnterItself()
{
    QSignalSpy rename(cmdRename(*m_window), &QPushButton::clicked);
    QSignalSpy exit(cmdClose(*m_window), &QPushButton::clicked);
    QTest::keyClick(cmdClose(*m_window), Qt::Key_Return);
    QCOMPARE(exit.count(), 1);
    QCOMPARE(rename.count(), 0);
}

void tst_frmRename::accessKeyPressesExit()
{
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QSignalSpy exit(cmdClose(*m_window), &QPushButton::clicked);
    QTest::keyClick(txtNext(*m_window), Qt::Key_X, Qt::AltModifier);
    // An access key presses its button the way a click does, shown pressed for a moment.
    QTRY_COMPARE(exit.count(), 1);
    QVERIFY(!m_window->isVisible());
}

QTEST_MAIN(tst_frmRename)
#include "tst_frmrename.moc"
