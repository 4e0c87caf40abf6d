#include "platform/forms/checkbox.h"
#include "platform/forms/combobox.h"
#include "platform/forms/optionbuttonarray.h"
#include "platform/forms/textbox.h"
#include "platform/runtime/vberror.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace platform;

class tst_RuntimeControls : public QObject
{
    Q_OBJECT

private slots:
    void comboTypingRaisesChangeOnly();
    void comboChoosingAnEntryRaisesClickOnly();
    void comboProgramChanges();
    void comboKeepsItsTextWhileTheListChanges();
    void checkBoxGreyOnlyByTheProgram();
    void optionArrayReportsTheIndex();
    void textBoxChange();
};

void tst_RuntimeControls::comboTypingRaisesChangeOnly()
{
    ComboBox combo;
    combo.AddItem(QStringLiteral("*.jpg"));
    combo.AddItem(QStringLiteral("*.png"));
    combo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&combo));
    QSignalSpy changes(&combo, &ComboBox::Change);
    QSignalSpy clicks(&combo, &ComboBox::Click);

    // Every keystroke is a Change; nothing is completed from the list and Enter adds nothing.
    QTest::keyClicks(combo.lineEdit(), QStringLiteral("*.j"));
    QCOMPARE(changes.count(), 3);
    QCOMPARE(combo.Text(), QStringLiteral("*.j"));
    QTest::keyClick(combo.lineEdit(), Qt::Key_Return);
    QCOMPARE(combo.ListCount(), 2);
    QCOMPARE(combo.ListIndex(), -1);
    QCOMPARE(clicks.count(), 0);
}

void tst_RuntimeControls::comboChoosingAnEntryRaisesClickOnly()
{
    ComboBox combo;
    combo.AddItem(QStringLiteral("*.jpg"));
    combo.AddItem(QStringLiteral("*.png"));
    combo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&combo));
    combo.setFocus();
    QSignalSpy changes(&combo, &ComboBox::Change);
    QSignalSpy clicks(&combo, &ComboBox::Click);

    QTest::keyClick(&combo, Qt::Key_Down);
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(combo.ListIndex(), 1);
    QCOMPARE(combo.Text(), QStringLiteral("*.png"));

    // From the drop-down list.
    combo.showPopup();
    QAbstractItemView *view = combo.view();
    QVERIFY(QTest::qWaitForWindowExposed(view->window()));
    const QRect first = view->visualRect(view->model()->index(0, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, first.center());
    QTRY_COMPARE(clicks.count(), 2);
    QCOMPARE(combo.ListIndex(), 0);
    QCOMPARE(combo.Text(), QStringLiteral("*.jpg"));
    QCOMPARE(changes.count(), 0);
}

void tst_RuntimeControls::comboProgramChanges()
{
    ComboBox combo;
    combo.AddItem(QStringLiteral("Holiday"));
    combo.AddItem(QStringLiteral("Party"));
    QSignalSpy changes(&combo, &ComboBox::Change);
    QSignalSpy clicks(&combo, &ComboBox::Click);

    combo.setText(QStringLiteral("holiday"));
    QCOMPARE(changes.count(), 1);
    combo.setText(QStringLiteral("holiday"));
    QCOMPARE(changes.count(), 1);
    QCOMPARE(combo.ListIndex(), -1);

    combo.setListIndex(0);
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(combo.Text(), QStringLiteral("Holiday"));
    // Choosing the same entry again is another Click, and shows its text after an edit.
    combo.setText(QStringLiteral("x"));
    combo.setListIndex(0);
    QCOMPARE(clicks.count(), 2);
    QCOMPARE(combo.Text(), QStringLiteral("Holiday"));
    QCOMPARE(changes.count(), 2);

    combo.setListIndex(-1);
    QCOMPARE(combo.Text(), QString());
    QCOMPARE(clicks.count(), 2);
    try {
        combo.setListIndex(2);
        QFAIL("an index outside the list was accepted");
    } catch (const VbError &error) {
        QCOMPARE(error.Number(), 380);
    }
}

void tst_RuntimeControls::comboKeepsItsTextWhileTheListChanges()
{
    // The history update: insert a copy at the top, remove the old entry, choose the top.
    ComboBox combo;
    combo.setText(QStringLiteral("typed"));
    combo.AddItem(QStringLiteral("first"));
    QCOMPARE(combo.Text(), QStringLiteral("typed"));
    QCOMPARE(combo.ListIndex(), -1);

    combo.AddItem(QStringLiteral("Holiday"));
    combo.setListIndex(1);
    combo.AddItem(QStringLiteral("Holiday"), 0);
    QCOMPARE(combo.ListIndex(), 2);
    combo.RemoveItem(2);
    QCOMPARE(combo.Text(), QStringLiteral("Holiday"));
    QCOMPARE(combo.ListIndex(), -1);
    combo.setListIndex(0);
    QCOMPARE(combo.ListCount(), 2);
    QCOMPARE(combo.List(0), QStringLiteral("Holiday"));
    QCOMPARE(combo.List(1), QStringLiteral("first"));

    combo.Clear();
    QCOMPARE(combo.ListCount(), 0);
    QCOMPARE(combo.Text(), QString());
}

void tst_RuntimeControls::checkBoxGreyOnlyByTheProgram()
{
    CheckBox box(QStringLiteral("Move to new directory"));
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QSignalSpy clicks(&box, &CheckBox::Click);

    box.setValue(CheckBox::vbGrayed);
    QCOMPARE(box.Value(), 2);
    QCOMPARE(clicks.count(), 1);
    box.setValue(CheckBox::vbGrayed);
    QCOMPARE(clicks.count(), 1);

    // The user's clicks go grey -> ticked -> clear -> ticked, never back to grey.
    QList<int> seen;
    for (int i = 0; i < 3; ++i) {
        QTest::mouseClick(&box, Qt::LeftButton, {}, box.rect().center());
        seen << box.Value();
    }
    QCOMPARE(seen, (QList<int>{1, 0, 1}));
    QCOMPARE(clicks.count(), 4);
    try {
        box.setValue(3);
        QFAIL("value 3 was accepted");
    } catch (const VbError &error) {
        QCOMPARE(error.Number(), 380);
    }
}

void tst_RuntimeControls::optionArrayReportsTheIndex()
{
    QWidget container;
    auto *layout = new QVBoxLayout(&container);
    OptionButtonArray optDuplicate;
    const QStringList captions{QStringLiteral("Overwrite existing"),
                               QStringLiteral("Next available"),
                               QStringLiteral("Find highest free number")};
    for (const QString &caption : captions) {
        auto *button = optDuplicate.add(new OptionButton(caption, &container));
        button->setTag(caption.left(4));
        layout->addWidget(button);
    }
    container.show();
    QVERIFY(QTest::qWaitForWindowExposed(&container));
    QList<int> clicked;
    connect(&optDuplicate, &OptionButtonArray::Click, this,
            [&clicked](int Index) { clicked << Index; });

    optDuplicate(1)->setValue(true);
    QTest::mouseClick(optDuplicate(2), Qt::LeftButton, {},
                      QPoint(4, optDuplicate(2)->height() / 2));
    // Clicking the selected button again selects nothing new.
    QTest::mouseClick(optDuplicate(2), Qt::LeftButton, {},
                      QPoint(4, optDuplicate(2)->height() / 2));
    QCOMPARE(clicked, (QList<int>{1, 2}));
    QVERIFY(!optDuplicate(1)->Value());
    QCOMPARE(optDuplicate(2)->Tag(), QStringLiteral("Find"));
    QCOMPARE(optDuplicate.Count(), 3);
    QCOMPARE(optDuplicate.UBound(), 2);
    try {
        optDuplicate(3);
        QFAIL("a missing element was returned");
    } catch (const VbError &error) {
        QCOMPARE(error.Number(), 340);
    }
}

void tst_RuntimeControls::textBoxChange()
{
    TextBox txtNext;
    txtNext.show();
    QVERIFY(QTest::qWaitForWindowExposed(&txtNext));
    QSignalSpy changes(&txtNext, &TextBox::Change);
    txtNext.setText(QStringLiteral("1"));
    QTest::keyClicks(&txtNext, QStringLiteral("23"));
    QCOMPARE(txtNext.Text(), QStringLiteral("123"));
    QCOMPARE(changes.count(), 3);
}

QTEST_MAIN(tst_RuntimeControls)
#include "tst_runtimecontrols.moc"
