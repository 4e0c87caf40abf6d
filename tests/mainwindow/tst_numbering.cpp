#include "mainwindow/frmrename.h"
#include "platform/forms/optionbuttonarray.h"
#include "platform/forms/textbox.h"
#include "platform/forms/updown.h"
#include "support/testhive.h"
#include "support/windowcontrols.h"

#include <QTest>
#include <QToolButton>

#include <limits>

using namespace Qt::StringLiterals;
using namespace platform;

// The number fields' arrows and the duplicate options, driven through the window's controls.
class tst_Numbering : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void arrows_data();
    void arrows();
    void handlerNegatesTheStepInPlace();
    void lowestStepHasNoNegation();
    void duplicateOptionRecordsTheLastClick();

private:
    TestHive m_hive;
    std::unique_ptr<frmRename> m_window;
};

void tst_Numbering::init()
{
    m_window = std::make_unique<frmRename>();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void tst_Numbering::cleanup()
{
    m_window.reset();
}

void tst_Numbering::arrows_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QString>("expected");

    QTest::newRow("up arrow means more") << u"Next"_s << u"5"_s << true << u"6"_s;
    QTest::newRow("down arrow means less") << u"Next"_s << u"5"_s << false << u"4"_s;
    QTest::newRow("never below 0") << u"Digits"_s << u"0"_s << false << u"0"_s;
    QTest::newRow("text without a number counts as 0")
        << u"Increment"_s << u"abc"_s << true << u"1"_s;
    QTest::newRow("letters after the number go") << u"Increment"_s << u"12abc"_s << true << u"13"_s;
    QTest::newRow("empty field becomes 1") << u"Next"_s << QString() << true << u"1"_s;
    QTest::newRow("2.5 rounds to even 2") << u"Next"_s << u"1.5"_s << true << u"2"_s;
    QTest::newRow("3.5 rounds to even 4") << u"Next"_s << u"2.5"_s << true << u"4"_s;
    QTest::newRow("typed negative is raised to 0") << u"Next"_s << u"-3"_s << true << u"0"_s;
    QTest::newRow("blanks and a sign are read") << u"Digits"_s << u"  +7 "_s << true << u"8"_s;
    QTest::newRow("hex prefix is read") << u"Next"_s << u"&H10"_s << true << u"17"_s;
    QTest::newRow("top of the range goes down")
        << u"Next"_s << u"2147483647"_s << false << u"2147483646"_s;
    // Past the 32-bit range nothing can be written back: the field stays as it was.
    QTest::newRow("top of the range cannot go up")
        << u"Next"_s << u"2147483647"_s << true << u"2147483647"_s;
    QTest::newRow("typed number above the range stays")
        << u"Increment"_s << u"3000000000"_s << false << u"3000000000"_s;
    QTest::newRow("huge exponent stays") << u"Digits"_s << u"1e999"_s << true << u"1e999"_s;
}

void tst_Numbering::arrows()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(bool, up);
    QFETCH(QString, expected);

    TextBox *box = nullptr;
    UpDown *arrows = nullptr;
    if (field == u"Next") {
        box = txtNext(*m_window);
        arrows = udnNext(*m_window);
    } else if (field == u"Increment") {
        box = txtIncrement(*m_window);
        arrows = udnIncrement(*m_window);
    } else {
        box = txtDigits(*m_window);
        arrows = udnDigits(*m_window);
    }
    const QString others = u"9"_s;
    for (TextBox *other : {txtNext(*m_window), txtIncrement(*m_window), txtDigits(*m_window)}) {
        if (other != box)
            other->setText(others);
    }
    box->setText(text);

    (up ? arrows->upArrow() : arrows->downArrow())->click();
    QCOMPARE(box->Text(), expected);
    // Each pair of arrows acts on its own field only.
    for (TextBox *other : {txtNext(*m_window), txtIncrement(*m_window), txtDigits(*m_window)}) {
        if (other != box)
            QCOMPARE(other->Text(), others);
    }
}

void tst_Numbering::handlerNegatesTheStepInPlace()
{
    txtNext(*m_window)->setText(u"10"_s);
    qint32 step = 3;
    m_window->udnNext_Change(step);
    QCOMPARE(step, -3);
    QCOMPARE(txtNext(*m_window)->Text(), u"7"_s);
    step = -4;
    m_window->udnDigits_Change(step);
    QCOMPARE(step, 4);
}

void tst_Numbering::lowestStepHasNoNegation()
{
    txtIncrement(*m_window)->setText(u"1"_s);
    qint32 step = std::numeric_limits<qint32>::min();
    m_window->udnIncrement_Change(step);
    QCOMPARE(step, std::numeric_limits<qint32>::min());
    QCOMPARE(txtIncrement(*m_window)->Text(), u"1"_s);
}

void tst_Numbering::duplicateOptionRecordsTheLastClick()
{
    OptionButtonArray &options = *optDuplicate(*m_window);
    QCOMPARE(options(0)->Tag(), QString());

    QTest::mouseClick(options(2), Qt::LeftButton);
    QVERIFY(options(2)->Value());
    QVERIFY(!options(1)->Value());
    QCOMPARE(options(0)->Tag(), u"2"_s);

    QTest::mouseClick(options(0), Qt::LeftButton);
    QVERIFY(options(0)->Value());
    QVERIFY(!options(2)->Value());
    QCOMPARE(options(0)->Tag(), u"0"_s);

    // Selecting by program is a click too.
    options(1)->setValue(true);
    QCOMPARE(options(0)->Tag(), u"1"_s);
}

QTEST_MAIN(tst_Numbering)
#include "tst_numbering.moc"
