#include "mainwindow/frmrename.h"
#include "mainwindow/translations.h"
#include "platform/forms/accessibleeventrecorder.h"
#include "platform/forms/msgboxrecorder.h"
#include "support/testhive.h"
#include "support/testtree.h"
#include "support/windowcontrols.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTranslator>

#include <limits>
#include <memory>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// The roles of what a user acts on; each must carry a name a screen reader can say.
const QSet<QAccessible::Role> kInteractive = {
    QAccessible::PushButton, QAccessible::CheckBox,       QAccessible::RadioButton,
    QAccessible::ComboBox,   QAccessible::EditableText,   QAccessible::SpinBox,
    QAccessible::List,       QAccessible::Tree,           QAccessible::Table,
    QAccessible::MenuBar,    QAccessible::MenuItem,       QAccessible::PopupMenu,
    QAccessible::ButtonMenu, QAccessible::ButtonDropDown,
};

// Roles of the rows and cells of a list or tree: their names are their entries' texts, and a
// folder tree has too many of them to walk.
const QSet<QAccessible::Role> kItems
    = {QAccessible::ListItem, QAccessible::TreeItem,     QAccessible::Cell,
       QAccessible::Row,      QAccessible::ColumnHeader, QAccessible::RowHeader};

// A caption as it is said: without the "&" that marks its access key, "&&" being an "&".
QString spoken(const QString &caption)
{
    QString said;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && ++i == caption.size())
            break;
        said += caption[i];
    }
    return said;
}

// Where an object is, for a failure message: its own name, or its class below the nearest
// named object.
QString whereIs(const QObject *object)
{
    if (!object)
        return u"(an interface without an object)"_s;
    QString where = object->objectName().isEmpty()
        ? QString::fromLatin1(object->metaObject()->className())
        : object->objectName();
    for (const QObject *up = object->parent(); up && object->objectName().isEmpty();
         up = up->parent()) {
        if (!up->objectName().isEmpty()) {
            where = up->objectName() + u" > "_s + where;
            break;
        }
    }
    return where;
}

// Every interface below `root`, the root included, each once; rows and cells are not entered.
void walk(QAccessibleInterface *root, QList<QAccessibleInterface *> &found)
{
    if (!root || found.contains(root))
        return;
    found.append(root);
    if (kItems.contains(root->role()))
        return;
    for (int i = 0; i < root->childCount(); ++i)
        walk(root->child(i), found);
}

// What the walk from the window finds wrong: an interactive control without a name, or a
// control a user can tab to whose interface has no interactive role.
QStringList faultsOf(QWidget &window)
{
    QList<QAccessibleInterface *> found;
    walk(QAccessible::queryAccessibleInterface(&window), found);
    QStringList faults;
    QSet<const QObject *> reached;
    for (QAccessibleInterface *iface : std::as_const(found)) {
        reached.insert(iface->object());
        if (kInteractive.contains(iface->role())
            && iface->text(QAccessible::Name).trimmed().isEmpty())
            faults << u"%1 (role 0x%2) has no name"_s.arg(whereIs(iface->object()))
                          .arg(int(iface->role()), 0, 16);
    }
    for (QWidget *widget : window.findChildren<QWidget *>()) {
        if (!(widget->focusPolicy() & Qt::TabFocus) || widget->isWindow())
            continue;
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
        if (!iface || !kInteractive.contains(iface->role()))
            faults << u"%1 takes the focus but has no control's role (0x%2)"_s.arg(whereIs(widget))
                          .arg(iface ? int(iface->role()) : 0, 0, 16);
        else if (!reached.contains(widget))
            faults << u"%1 is not in the window's tree"_s.arg(whereIs(widget));
    }
    return faults;
}

QAccessibleInterface *accessible(QObject *object)
{
    return QAccessible::queryAccessibleInterface(object);
}

} // namespace

// The main window to a screen reader: every control it can act on has its label's name and a
// role, the number fields are spin buttons with their number as the value, in both languages.
class tst_AccessibleTree : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void everyControlHasANameAndARole();
    void controlsTakeTheirLabelsNames_data();
    void controlsTakeTheirLabelsNames();
    void editFieldAndPopupFollowTheComboBoxsName();
    void numberFieldsAreSpinButtons_data();
    void numberFieldsAreSpinButtons();
    void settingTheValueSetsTheText();
    void valueChangesAreTold();
    void namesAreGerman();

private:
    void start();

    std::unique_ptr<TestHive> m_hive;
    std::unique_ptr<MsgBoxRecorder> m_boxes;
    std::unique_ptr<TestTree> m_tree;
    std::unique_ptr<frmRename> m_window;
};

void tst_AccessibleTree::initTestCase()
{
    // As when a screen reader runs.
    QAccessible::setActive(true);
}

void tst_AccessibleTree::init()
{
    m_hive = std::make_unique<TestHive>();
    m_boxes = std::make_unique<MsgBoxRecorder>();
    m_tree = std::make_unique<TestTree>();
    m_tree->create({u"f/IMG_1.JPG"_s, u"f/IMG_2.JPG"_s, u"g/"_s});
}

void tst_AccessibleTree::cleanup()
{
    m_window.reset();
    // Each test starts in English.
    for (QTranslator *translator : QCoreApplication::instance()->findChildren<QTranslator *>(
             QString(), Qt::FindDirectChildrenOnly))
        delete translator;
    QVERIFY(m_boxes->boxes().isEmpty());
    m_boxes.reset();
    m_tree.reset();
    m_hive.reset();
}

// The window as start-up makes it, on a folder of two files, shown, with a name typed and a
// target folder chosen, so that a box that says its text instead of its label is heard.
void tst_AccessibleTree::start()
{
    m_window = std::make_unique<frmRename>(QStringList{m_tree->path(u"f"_s)});
    QVERIFY(m_window->Form_Load());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    cmbStub(*m_window)->setText(u"Holiday"_s);
    cmbTarget(*m_window)->setText(m_tree->path(u"g"_s));
}

void tst_AccessibleTree::everyControlHasANameAndARole()
{
    start();
    QStringList faults = faultsOf(*m_window);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));

    // Open, a combo box's list and a menu are what the reader walks.
    for (ComboBox *box : {cmbStub(*m_window), cmbMask(*m_window), cmbTarget(*m_window)}) {
        box->setEnabled(true);
        box->AddItem(u"an entry"_s);
        box->showPopup();
        QTRY_VERIFY(box->view()->isVisible());
        QVERIFY(!accessible(box->view())->state().invisible);
        faults = faultsOf(*m_window);
        box->hidePopup();
        QVERIFY2(faults.isEmpty(), qPrintable(box->objectName() + u":\n"_s + faults.join(u'\n')));
    }
    for (QMenu *menu : {mnuFile(*m_window), mnuView(*m_window), mnuHelp(*m_window)}) {
        menu->popup(m_window->mapToGlobal(QPoint(0, 0)));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        faults = faultsOf(*m_window);
        menu->hide();
        QVERIFY2(faults.isEmpty(), qPrintable(menu->objectName() + u":\n"_s + faults.join(u'\n')));
    }
}

void tst_AccessibleTree::controlsTakeTheirLabelsNames_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("label"); // the control whose caption names it; none for its own
    QTest::addColumn<QString>("name");

    QTest::newRow("New name names cmbStub") << u"cmbStub"_s << u"Label1"_s << u"New name"_s;
    QTest::newRow("Next names txtNext") << u"txtNext"_s << u"Label2"_s << u"Next"_s;
    QTest::newRow("Increment names txtIncrement")
        << u"txtIncrement"_s << u"Label3"_s << u"Increment"_s;
    QTest::newRow("File Mask names cmbMask") << u"cmbMask"_s << u"Label4"_s << u"File Mask"_s;
    // Its check box has the caption "Move to new directory"; the box is named apart from it.
    QTest::newRow("cmbTarget is New directory")
        << u"cmbTarget"_s << QString() << u"New directory"_s;
    QTest::newRow("txtDigits is Digits") << u"txtDigits"_s << QString() << u"Digits"_s;
    QTest::newRow("the menu bar is Menu bar") << QString() << QString() << u"Menu bar"_s;
    QTest::newRow("File names its menu") << u"mnuFile"_s << u"mnuFile"_s << u"File"_s;
    QTest::newRow("View names its menu") << u"mnuView"_s << u"mnuView"_s << u"View"_s;
    QTest::newRow("Help names its menu") << u"mnuHelp"_s << u"mnuHelp"_s << u"Help"_s;
}

void tst_AccessibleTree::controlsTakeTheirLabelsNames()
{
    QFETCH(QString, control);
    QFETCH(QString, label);
    QFETCH(QString, name);

    start();
    QWidget *widget
        = control.isEmpty() ? m_window->menuBar() : m_window->findChild<QWidget *>(control);
    QVERIFY(widget);
    if (!label.isEmpty()) {
        const QObject *captioned = m_window->findChild<QObject *>(label);
        QVERIFY(captioned);
        const QString caption = captioned->property("text").isValid()
            ? captioned->property("text").toString()
            : captioned->property("title").toString();
        QCOMPARE(spoken(caption), name);
    }
    QAccessibleInterface *iface = accessible(widget);
    QVERIFY(iface);
    QCOMPARE(iface->text(QAccessible::Name), name);
    if (auto *box = qobject_cast<ComboBox *>(widget)) {
        QCOMPARE(iface->role(), QAccessible::ComboBox);
        // The box's text is its value, never its name.
        QCOMPARE(iface->text(QAccessible::Value), box->Text());
        QCOMPARE(accessible(box->lineEdit())->text(QAccessible::Name), name);
        QCOMPARE(accessible(box->view())->text(QAccessible::Name), name);
    }
}

void tst_AccessibleTree::editFieldAndPopupFollowTheComboBoxsName()
{
    start();
    ComboBox *box = cmbStub(*m_window);
    box->setAccessibleName(u"Base name"_s);
    QAccessibleInterface *iface = accessible(box);
    QCOMPARE(iface->text(QAccessible::Name), u"Base name"_s);
    // As a reader reaches them: the list, the edit field.
    QCOMPARE(iface->childCount(), 2);
    QCOMPARE(iface->child(0)->object(), box->view());
    QCOMPARE(iface->child(1)->object(), box->lineEdit());
    QCOMPARE(iface->child(0)->text(QAccessible::Name), u"Base name"_s);
    QCOMPARE(iface->child(1)->text(QAccessible::Name), u"Base name"_s);
    QCOMPARE(iface->focusChild(), iface->child(1));
    box->AddItem(u"Winter"_s);
    box->showPopup();
    QTRY_VERIFY(box->view()->isVisible());
    QCOMPARE(accessible(box->view())->text(QAccessible::Name), u"Base name"_s);
    box->hidePopup();

    // The edit field still reads and edits its text.
    QAccessibleInterface *edit = iface->child(1);
    QAccessibleTextInterface *text = edit->textInterface();
    QAccessibleEditableTextInterface *editable = edit->editableTextInterface();
    QVERIFY(text);
    QVERIFY(editable);
    QCOMPARE(text->text(0, text->characterCount()), u"Holiday"_s);
    QSignalSpy changed(box, &ComboBox::Change);
    editable->insertText(0, u"Summer "_s);
    QCOMPARE(box->Text(), u"Summer Holiday"_s);
    QCOMPARE(iface->text(QAccessible::Value), u"Summer Holiday"_s);
    // A reader's edit is the user's: the box hears it.
    edit->setText(QAccessible::Value, u"Autumn"_s);
    QCOMPARE(box->Text(), u"Autumn"_s);
    QCOMPARE(changed.size(), 2);
}

void tst_AccessibleTree::numberFieldsAreSpinButtons_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");

    QTest::newRow("txtNext as designed") << u"txtNext"_s << QString() << 1.0;
    QTest::newRow("txtIncrement as designed") << u"txtIncrement"_s << QString() << 1.0;
    QTest::newRow("txtDigits as designed") << u"txtDigits"_s << QString() << 3.0;
    QTest::newRow("a typed number") << u"txtNext"_s << u"250"_s << 250.0;
    QTest::newRow("the highest number") << u"txtIncrement"_s << u"2147483647"_s << 2147483647.0;
    QTest::newRow("a number with text after it is the number")
        << u"txtDigits"_s << u"12abc"_s << 12.0;
    QTest::newRow("text without a number is 0") << u"txtNext"_s << u"abc"_s << 0.0;
}

void tst_AccessibleTree::numberFieldsAreSpinButtons()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(double, value);

    start();
    auto *box = m_window->findChild<TextBox *>(field);
    QVERIFY(box);
    if (!text.isEmpty())
        box->setText(text);
    QAccessibleInterface *iface = accessible(box);
    QCOMPARE(iface->role(), QAccessible::SpinBox);
    QAccessibleValueInterface *number = iface->valueInterface();
    QVERIFY(number);
    QCOMPARE(number->currentValue().toDouble(), value);
    QCOMPARE(number->minimumStepSize().toDouble(), 1.0);
    QCOMPARE(number->minimumValue().toDouble(), 0.0);
    QCOMPARE(number->maximumValue().toDouble(), double(std::numeric_limits<qint32>::max()));
    // The text itself stays readable and editable.
    QCOMPARE(iface->text(QAccessible::Value), box->Text());
    QAccessibleTextInterface *shown = iface->textInterface();
    QVERIFY(shown);
    QCOMPARE(shown->text(0, shown->characterCount()), box->Text());
    QVERIFY(iface->editableTextInterface());
    QVERIFY(iface->state().editable);
}

void tst_AccessibleTree::settingTheValueSetsTheText()
{
    start();
    TextBox *field = txtNext(*m_window);
    QSignalSpy changed(field, &TextBox::Change);
    QAccessibleValueInterface *number = accessible(field)->valueInterface();
    QVERIFY(number);
    number->setCurrentValue(42);
    QCOMPARE(field->Text(), u"42"_s);
    QCOMPARE(changed.size(), 1);
    // Outside what the field takes, the nearest end of it.
    number->setCurrentValue(-5);
    QCOMPARE(field->Text(), u"0"_s);
    number->setCurrentValue(1e12);
    QCOMPARE(field->Text(), u"2147483647"_s);

    // Editing the text as text still works.
    accessible(field)->editableTextInterface()->replaceText(0, int(field->Text().size()), u"7"_s);
    QCOMPARE(field->Text(), u"7"_s);
}

void tst_AccessibleTree::valueChangesAreTold()
{
    start();
    TextBox *field = txtIncrement(*m_window);
    const AccessibleEventRecorder told;
    field->setText(u"5"_s);
    field->setFocus();
    QTest::keyClicks(field, u"0"_s);
    // The arrows step the field as well.
    udnIncrement(*m_window)->upArrow()->click();

    QList<double> values;
    for (const AccessibleEventRecorder::Event &event : told.events()) {
        if (event.type == QAccessible::ValueChanged && event.object == field)
            values.append(event.value.toDouble());
    }
    QCOMPARE(values, (QList<double>{5, 50, 51}));
}

void tst_AccessibleTree::namesAreGerman()
{
    installTranslations(*QCoreApplication::instance(), QLocale(QLocale::German, QLocale::Germany));
    start();
    QCOMPARE(accessible(cmbStub(*m_window))->text(QAccessible::Name),
             spoken(Label1(*m_window)->text()));
    QCOMPARE(accessible(cmbStub(*m_window))->text(QAccessible::Name), u"Neuer Name"_s);
    QCOMPARE(accessible(cmbTarget(*m_window)->lineEdit())->text(QAccessible::Name),
             u"Neues Verzeichnis"_s);
    QCOMPARE(accessible(m_window->menuBar())->text(QAccessible::Name), u"Menüleiste"_s);
    QCOMPARE(accessible(mnuFile(*m_window))->text(QAccessible::Name), u"Datei"_s);
    QCOMPARE(accessible(txtDigits(*m_window))->text(QAccessible::Name), u"Stellen"_s);
    const QStringList faults = faultsOf(*m_window);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

QTEST_MAIN(tst_AccessibleTree)
#include "tst_accessibletree.moc"
