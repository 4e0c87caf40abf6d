#include "mainwindow/frmrename.h"
#include "platform/forms/combobox.h"
#include "platform/forms/filelistbox.h"
#include "platform/forms/foldertreeview.h"
#include "platform/forms/textbox.h"
#include "platform/forms/updown.h"
#include "support/testhive.h"
#include "support/windowcontrols.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// A caption as drawn: the access key's marker is not shown.
QString shownCaption(QString text)
{
    return text.remove(QRegularExpression(u"&(?!&)"_s));
}

QString describe(const QWidget *control)
{
    return control->objectName() + u" at "_s + QString::number(control->x()) + u","_s
        + QString::number(control->y()) + u" "_s + QString::number(control->width()) + u"x"_s
        + QString::number(control->height());
}

// The captions of the labels, buttons and frames in a widget, as they are set (access keys
// marked).
QStringList captionsIn(const QWidget *widget)
{
    QStringList captions;
    for (const QWidget *control : widget->findChildren<QWidget *>()) {
        if (const auto *label = qobject_cast<const QLabel *>(control))
            captions << label->text();
        else if (const auto *button = qobject_cast<const QAbstractButton *>(control))
            captions << button->text();
        else if (const auto *frame = qobject_cast<const QGroupBox *>(control))
            captions << frame->title();
    }
    return captions;
}

// The controls placed directly in a container, as the design places them.
QList<QWidget *> placed(QWidget *container)
{
    return container->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
}

} // namespace

// The window at the desktop's font, in each style a desktop may choose: every caption fits its
// control, a frame's contents keep clear of its title and lines, no two controls overlap, and a
// screen reader has a distinct name for every control.
class tst_FormFit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void captionsFitTheirControls_data();
    void captionsFitTheirControls();
    void framesHoldTheirContents_data();
    void framesHoldTheirContents();
    void arrowsAdjoinTheirFields();
    void everyControlHasItsOwnName();
    void labelsLeadToTheirFields_data();
    void labelsLeadToTheirFields();
    void accessKeysAreDistinct();
    void viewsShowKeyboardFocus();

private:
    void fontAndStyle();
    void makeWindow(const QString &style, int points);

    TestHive m_hive;
    QFont m_font;
    std::unique_ptr<frmRename> m_window;
};

void tst_FormFit::initTestCase()
{
    m_font = QApplication::font();
}

void tst_FormFit::cleanup()
{
    m_window.reset();
    QApplication::setFont(m_font);
}

void tst_FormFit::makeWindow(const QString &style, int points)
{
    QApplication::setStyle(QStyleFactory::create(style));
    QApplication::setFont(QFont(u"DejaVu Sans"_s, points));
    m_window = std::make_unique<frmRename>();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void tst_FormFit::fontAndStyle()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<int>("points");
    for (const char *style : {"Fusion", "Windows"}) {
        for (int points : {8, 11, 14})
            QTest::addRow("%s %d pt", style, points) << QString::fromLatin1(style) << points;
    }
}

void tst_FormFit::captionsFitTheirControls_data()
{
    fontAndStyle();
}

void tst_FormFit::captionsFitTheirControls()
{
    QFETCH(QString, style);
    QFETCH(int, points);
    makeWindow(style, points);

    int checked = 0;
    for (QWidget *control : m_window->centralWidget()->findChildren<QWidget *>()) {
        const QFontMetrics metrics = control->fontMetrics();
        QStyle *look = control->style();
        if (const auto *label = qobject_cast<QLabel *>(control)) {
            const QString caption = label->text();
            QVERIFY2(label->contentsRect().width() >= metrics.horizontalAdvance(caption)
                         && label->contentsRect().height() >= metrics.height(),
                     qPrintable(describe(label)));
        } else if (const auto *button = qobject_cast<QPushButton *>(control)) {
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            const QRect inside
                = look->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            QVERIFY2(inside.width() >= metrics.horizontalAdvance(shownCaption(button->text()))
                         && inside.height() >= metrics.height(),
                     qPrintable(describe(button)));
        } else if (qobject_cast<QCheckBox *>(control) || qobject_cast<QRadioButton *>(control)) {
            // The style's size for a box or a button with this caption: indicator, spacing and
            // text.
            QVERIFY2(control->width() >= control->sizeHint().width()
                         && control->height() >= metrics.height(),
                     qPrintable(describe(control)));
        } else if (const auto *frame = qobject_cast<QGroupBox *>(control)) {
            QStyleOptionGroupBox option;
            option.initFrom(frame);
            option.text = frame->title();
            option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
            option.textAlignment = frame->alignment();
            option.lineWidth = 1;
            const QRect title = look->subControlRect(QStyle::CC_GroupBox, &option,
                                                     QStyle::SC_GroupBoxLabel, frame);
            QVERIFY2(frame->rect().contains(title)
                         && title.width()
                             >= metrics.horizontalAdvance(shownCaption(frame->title())),
                     qPrintable(describe(frame)));
        } else {
            continue;
        }
        ++checked;
    }
    // Four labels, three buttons, two check boxes, three option buttons, two frames.
    QCOMPARE(checked, 14);
}

void tst_FormFit::framesHoldTheirContents_data()
{
    fontAndStyle();
}

void tst_FormFit::framesHoldTheirContents()
{
    QFETCH(QString, style);
    QFETCH(int, points);
    makeWindow(style, points);

    for (QGroupBox *frame : {Frame4(*m_window), Frame3(*m_window)}) {
        // The room below the title and inside the lines, with a line's width to spare.
        const int gap = frame->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, frame);
        const QRect inside = frame->contentsRect().adjusted(gap, gap, -gap, -gap);
        for (const QWidget *control : placed(frame)) {
            QVERIFY2(inside.contains(control->geometry()),
                     qPrintable(describe(control) + u" outside "_s + describe(frame)));
        }
    }
    // Controls of one container never overlap; a caption that grew stops at its neighbour.
    for (QWidget *container : {fraControls(*m_window), static_cast<QWidget *>(Frame4(*m_window)),
                               static_cast<QWidget *>(Frame3(*m_window)), Picture2(*m_window)}) {
        const QList<QWidget *> controls = placed(container);
        for (qsizetype i = 0; i < controls.size(); ++i) {
            QVERIFY2(container->rect().contains(controls[i]->geometry()),
                     qPrintable(describe(controls[i])));
            for (qsizetype j = i + 1; j < controls.size(); ++j) {
                QVERIFY2(!controls[i]->geometry().intersects(controls[j]->geometry()),
                         qPrintable(describe(controls[i]) + u" over "_s + describe(controls[j])));
            }
        }
    }
}

void tst_FormFit::arrowsAdjoinTheirFields()
{
    makeWindow(u"Fusion"_s, 11);
    const std::pair<UpDown *, QWidget *> pairs[]
        = {{udnNext(*m_window), txtNext(*m_window)},
           {udnIncrement(*m_window), txtIncrement(*m_window)},
           {udnDigits(*m_window), txtDigits(*m_window)}};
    for (const auto &[arrows, field] : pairs) {
        QCOMPARE(arrows->parentWidget(), field->parentWidget());
        QCOMPARE(arrows->x(), field->geometry().right() + 1);
        QCOMPARE(arrows->y(), field->y());
        QCOMPARE(arrows->height(), field->height());
    }
}

void tst_FormFit::everyControlHasItsOwnName()
{
    makeWindow(u"Fusion"_s, 11);
    // What a screen reader announces: every control that takes the focus, and every arrow.
    QList<QWidget *> controls;
    for (QWidget *control : m_window->findChildren<QWidget *>()) {
        // An editable combo box's own field is announced as part of the box.
        if (qobject_cast<QComboBox *>(control->parentWidget()))
            continue;
        if (control->focusPolicy() != Qt::NoFocus && control->isVisibleTo(m_window.get()))
            controls << control;
    }
    for (UpDown *arrows : {udnNext(*m_window), udnIncrement(*m_window), udnDigits(*m_window)})
        controls << arrows->upArrow() << arrows->downArrow();
    QCOMPARE(controls.size(), 16 + 6);

    QHash<QString, QString> named; // name -> control
    for (QWidget *control : std::as_const(controls)) {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control);
        QVERIFY(accessible);
        const QString name = accessible->text(QAccessible::Name);
        QVERIFY2(!name.isEmpty(), qPrintable(control->objectName()));
        QVERIFY2(!named.contains(name),
                 qPrintable(name + u" names both "_s + named.value(name) + u" and "_s
                            + control->objectName()));
        named.insert(name, control->objectName());
    }
    const std::pair<QWidget *, QString> expected[]
        = {{cmbStub(*m_window), u"New name"_s},
           {txtNext(*m_window), u"Next"_s},
           {txtIncrement(*m_window), u"Increment"_s},
           {cmbMask(*m_window), u"File Mask"_s},
           {FolderTreeview1(*m_window), u"Folders"_s},
           {filFiles(*m_window), u"Files"_s},
           {udnNext(*m_window)->upArrow(), u"Next up"_s},
           {udnNext(*m_window)->downArrow(), u"Next down"_s},
           {udnIncrement(*m_window)->upArrow(), u"Increment up"_s},
           {udnDigits(*m_window)->downArrow(), u"Digits down"_s}};
    for (const auto &[control, name] : expected)
        QCOMPARE(QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name), name);
}

void tst_FormFit::labelsLeadToTheirFields_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<QString>("field");
    QTest::newRow("New name") << u"&New name"_s << Qt::Key_N << u"cmbStub"_s;
    QTest::newRow("Next") << u"Nex&t"_s << Qt::Key_T << u"txtNext"_s;
    QTest::newRow("Increment") << u"&Increment"_s << Qt::Key_I << u"txtIncrement"_s;
    QTest::newRow("File Mask") << u"File &Mask"_s << Qt::Key_M << u"cmbMask"_s;
    QTest::newRow("Overwrite existing")
        << u"&Overwrite existing"_s << Qt::Key_O << u"optDuplicate0"_s;
    QTest::newRow("Next available") << u"Next &available"_s << Qt::Key_A << u"optDuplicate1"_s;
    QTest::newRow("Find highest free number")
        << u"Find highe&st free number"_s << Qt::Key_S << u"optDuplicate2"_s;
    QTest::newRow("Leading zeros") << u"&Leading zeros"_s << Qt::Key_L << u"txtDigits"_s;
    QTest::newRow("Move to new directory")
        << u"Move to new &directory"_s << Qt::Key_D << u"chkMove"_s;
}

void tst_FormFit::labelsLeadToTheirFields()
{
    QFETCH(QString, caption);
    QFETCH(Qt::Key, key);
    QFETCH(QString, field);
    makeWindow(u"Fusion"_s, 11);
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QCOMPARE(Label1(*m_window)->buddy(), cmbStub(*m_window));
    QCOMPARE(Label2(*m_window)->buddy(), txtNext(*m_window));
    QCOMPARE(Label3(*m_window)->buddy(), txtIncrement(*m_window));
    QCOMPARE(Label4(*m_window)->buddy(), cmbMask(*m_window));

    // The caption carries its key, and the key takes the focus to the field.
    const QStringList captions = captionsIn(m_window->centralWidget());
    QVERIFY2(captions.contains(caption), qPrintable(captions.join(u", "_s)));
    FolderTreeview1(*m_window)->setFocus();
    QTest::keyClick(m_window.get(), key, Qt::AltModifier);
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus);
    QWidget *expected = m_window->findChild<QWidget *>(field);
    QVERIFY2(focus == expected || expected->isAncestorOf(focus), qPrintable(focus->objectName()));
}

void tst_FormFit::accessKeysAreDistinct()
{
    // No two captions of the window, nor a caption and a menu, share a key.
    makeWindow(u"Fusion"_s, 11);
    QStringList captions = captionsIn(m_window.get());
    for (const QAction *menu : m_window->menuBar()->actions())
        captions << menu->text();
    QHash<QChar, QString> keys;
    for (const QString &text : std::as_const(captions)) {
        const QRegularExpressionMatch marked = QRegularExpression(u"&([^&])"_s).match(text);
        if (!marked.hasMatch())
            continue;
        const QChar key = marked.captured(1).at(0).toLower();
        QVERIFY2(!keys.contains(key), qPrintable(text + u" and "_s + keys.value(key)));
        keys.insert(key, text);
    }
    QVERIFY(keys.size() >= 12);
}

void tst_FormFit::viewsShowKeyboardFocus()
{
    makeWindow(u"Fusion"_s, 11);
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    const auto frameColour
        = [](QWidget *view) { return view->grab().toImage().pixelColor(0, view->height() / 2); };
    const QColor highlight = m_window->palette().color(QPalette::Active, QPalette::Highlight);
    // Whichever view has the focus, by a click or at start-up, has its frame marked.
    for (QWidget *view : {static_cast<QWidget *>(FolderTreeview1(*m_window)),
                          static_cast<QWidget *>(filFiles(*m_window))}) {
        QWidget *other = view == filFiles(*m_window)
            ? static_cast<QWidget *>(FolderTreeview1(*m_window))
            : filFiles(*m_window);
        view->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(view->hasFocus());
        QCOMPARE(frameColour(view), highlight);
        QVERIFY(frameColour(other) != highlight);
    }
}

QTEST_MAIN(tst_FormFit)
#include "tst_formfit.moc"
