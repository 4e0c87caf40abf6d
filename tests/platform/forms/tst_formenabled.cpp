// Mouse input takes the way real input takes, through the form's native window.
#define QTEST_QPA_MOUSE_HANDLING

#include "platform/forms/formenabled.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace platform;

class tst_FormEnabled : public QObject
{
    Q_OBJECT

private slots:
    void disabledFormIgnoresInputButKeepsFocusAndLook();
    void dialogOverADisabledFormStillWorks();
    void aFormThatIsGoneIsForgotten();
};

void tst_FormEnabled::disabledFormIgnoresInputButKeepsFocusAndLook()
{
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    auto *edit = new QLineEdit(&form);
    auto *button = new QPushButton(QStringLiteral("Rename"), &form);
    auto *off = new QPushButton(QStringLiteral("..."), &form);
    off->setEnabled(false);
    layout->addWidget(edit);
    layout->addWidget(button);
    layout->addWidget(off);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    QSignalSpy presses(button, &QPushButton::clicked);

    QVERIFY(formEnabled(&form));
    setFormEnabled(&form, false);
    QVERIFY(!formEnabled(&form));
    QTest::keyClicks(edit, QStringLiteral("ab"));
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(edit->text(), QString());
    QCOMPARE(presses.count(), 0);
    // No control changed its own state, and the focus stayed where it was.
    QVERIFY(edit->isEnabled());
    QVERIFY(button->isEnabled());
    QVERIFY(!off->isEnabled());
    QVERIFY(edit->hasFocus());

    setFormEnabled(&form, true);
    QTest::keyClicks(edit, QStringLiteral("ab"));
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(edit->text(), QStringLiteral("ab"));
    QCOMPARE(presses.count(), 1);
    QVERIFY(!off->isEnabled());
}

void tst_FormEnabled::dialogOverADisabledFormStillWorks()
{
    QWidget form;
    form.show();
    QDialog dialog(&form);
    auto *edit = new QLineEdit(&dialog);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    setFormEnabled(&form, false);
    QTest::keyClicks(edit, QStringLiteral("ok"));
    QCOMPARE(edit->text(), QStringLiteral("ok"));
    setFormEnabled(&form, true);
}

void tst_FormEnabled::aFormThatIsGoneIsForgotten()
{
    auto *form = new QWidget;
    setFormEnabled(form, false);
    delete form;
    QLineEdit other;
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    QTest::keyClicks(&other, QStringLiteral("x"));
    QCOMPARE(other.text(), QStringLiteral("x"));
}

QTEST_MAIN(tst_FormEnabled)
#include "tst_formenabled.moc"
