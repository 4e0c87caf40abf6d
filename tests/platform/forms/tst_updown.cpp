#include "platform/forms/updown.h"

#include <QTest>
#include <QToolButton>

using namespace platform;

class tst_UpDown : public QObject
{
    Q_OBJECT

private slots:
    void upReportsMinusOneDownPlusOne();
    void handlerChangesTheStepInPlace();
};

void tst_UpDown::upReportsMinusOneDownPlusOne()
{
    UpDown udn;
    udn.resize(25, 25);
    udn.show();
    QVERIFY(QTest::qWaitForWindowExposed(&udn));
    QList<int> steps;
    connect(&udn, &UpDown::Change, this, [&steps](int *step) { steps << *step; });

    QTest::mouseClick(udn.upArrow(), Qt::LeftButton);
    QTest::mouseClick(udn.downArrow(), Qt::LeftButton);
    QTest::mouseClick(udn.downArrow(), Qt::LeftButton);
    QCOMPARE(steps, (QList<int>{-1, 1, 1}));
    QVERIFY(udn.upArrow()->geometry().bottom() <= udn.downArrow()->geometry().top());
}

void tst_UpDown::handlerChangesTheStepInPlace()
{
    UpDown udn;
    int value = 5;
    // The handlers negate the reported step and apply it, so the up arrow counts up.
    connect(&udn, &UpDown::Change, this, [&value](int *step) {
        *step = -*step;
        value += *step;
    });
    udn.show();
    QVERIFY(QTest::qWaitForWindowExposed(&udn));
    QTest::mouseClick(udn.upArrow(), Qt::LeftButton);
    QCOMPARE(value, 6);
    QTest::mouseClick(udn.downArrow(), Qt::LeftButton);
    QTest::mouseClick(udn.downArrow(), Qt::LeftButton);
    QCOMPARE(value, 4);
}

QTEST_MAIN(tst_UpDown)
#include "tst_updown.moc"
