#include "platform/runtime/oledate.h"
#include "platform/runtime/vberror.h"

#include <QTest>

#include <limits>

using namespace platform;

namespace {

template<typename F>
int errorOf(F &&call)
{
    try {
        call();
    } catch (const VbError &error) {
        return error.Number();
    }
    return 0;
}

} // namespace

class TestOleDate : public QObject
{
    Q_OBJECT

private slots:
    void dateSerial_data();
    void dateSerial();
    void timeSerial_data();
    void timeSerial();
    void wholeSecondsRoundTrip_data();
    void wholeSecondsRoundTrip();
    void partsRoundToTheNearestSecond_data();
    void partsRoundToTheNearestSecond();
    void weekday_data();
    void weekday();
    void outOfRange();
};

void TestOleDate::dateSerial_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<QDate>("expected");
    QTest::newRow("epoch") << 1899 << 12 << 30 << QDate(1899, 12, 30);
    QTest::newRow("month 13 is January next year") << 2020 << 13 << 1 << QDate(2021, 1, 1);
    QTest::newRow("month 0 is December last year") << 2020 << 0 << 1 << QDate(2019, 12, 1);
    QTest::newRow("negative month") << 2020 << -1 << 5 << QDate(2019, 11, 5);
    QTest::newRow("month 25") << 2020 << 25 << 1 << QDate(2022, 1, 1);
    QTest::newRow("day 0 in a leap year") << 2020 << 3 << 0 << QDate(2020, 2, 29);
    QTest::newRow("day 0 in a common year") << 2021 << 3 << 0 << QDate(2021, 2, 28);
    QTest::newRow("day past the month's end") << 2020 << 2 << 30 << QDate(2020, 3, 1);
    QTest::newRow("negative day") << 1963 << 10 << -1 << QDate(1963, 9, 29);
    QTest::newRow("day 400") << 2020 << 1 << 400 << QDate(2021, 2, 3);
    QTest::newRow("1900 is no leap year") << 1900 << 2 << 29 << QDate(1900, 3, 1);
    QTest::newRow("two-digit year after 1929") << 63 << 7 << 12 << QDate(1963, 7, 12);
    QTest::newRow("two-digit year before 2030") << 29 << 1 << 1 << QDate(2029, 1, 1);
    QTest::newRow("first day") << 100 << 1 << 1 << QDate(100, 1, 1);
    QTest::newRow("last day") << 9999 << 12 << 31 << QDate(9999, 12, 31);
    QTest::newRow("past the last day") << 9999 << 12 << 32 << QDate();
    QTest::newRow("before the first day") << 100 << 1 << 0 << QDate();
    QTest::newRow("year 10000") << 10000 << 1 << 1 << QDate();
}

void TestOleDate::dateSerial()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(QDate, expected);
    double value = 0;
    QCOMPARE(errorOf([&] { value = DateSerial(year, month, day); }), expected.isValid() ? 0 : 5);
    if (!expected.isValid())
        return;
    QCOMPARE(value, double(QDate(1899, 12, 30).daysTo(expected)));
    QCOMPARE(dateOfOleDate(value), expected);
    QCOMPARE(timeOfOleDate(value), QTime(0, 0));
}

void TestOleDate::timeSerial_data()
{
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("minute");
    QTest::addColumn<int>("second");
    QTest::addColumn<double>("expected");
    QTest::newRow("quarter day") << 6 << 0 << 0 << 0.25;
    QTest::newRow("seconds") << 13 << 5 << 9 << 47109.0 / 86400;
    QTest::newRow("negative minutes borrow") << 12 << -15 << 0 << 11.75 / 24;
    QTest::newRow("25 hours roll into the next day") << 25 << 0 << 0 << 1 + 1.0 / 24;
    // One second before the epoch is 1899-12-29 23:59:59: day -1, then the time of day.
    QTest::newRow("before midnight of the epoch") << 0 << 0 << -1 << -1 - 86399.0 / 86400;
}

void TestOleDate::timeSerial()
{
    QFETCH(int, hour);
    QFETCH(int, minute);
    QFETCH(int, second);
    QFETCH(double, expected);
    QCOMPARE(TimeSerial(hour, minute, second), expected);
}

void TestOleDate::wholeSecondsRoundTrip_data()
{
    QTest::addColumn<QDate>("date");
    QTest::newRow("after the epoch") << QDate(2024, 3, 5);
    QTest::newRow("the epoch") << QDate(1899, 12, 30);
    QTest::newRow("the day before the epoch") << QDate(1899, 12, 29);
    QTest::newRow("file time origin") << QDate(1601, 1, 1);
    QTest::newRow("first day") << QDate(100, 1, 1);
    QTest::newRow("last day") << QDate(9999, 12, 31);
}

// Every second of the day survives the way to an OLE date and back, and the parts agree.
void TestOleDate::wholeSecondsRoundTrip()
{
    QFETCH(QDate, date);
    for (int s = 0; s < 86400; ++s) {
        const QTime time = QTime(0, 0).addSecs(s);
        const double oleDate = oleDateFromDateTime(date, time);
        if (dateOfOleDate(oleDate) != date || timeOfOleDate(oleDate) != time)
            QFAIL(qPrintable(time.toString(u"HH:mm:ss")));
        if (Hour(oleDate) != time.hour() || Minute(oleDate) != time.minute()
            || Second(oleDate) != time.second())
            QFAIL(qPrintable(time.toString(u"HH:mm:ss")));
    }
    QCOMPARE(oleDateFromDateTime(date, QTime(0, 0)), double(QDate(1899, 12, 30).daysTo(date)));
}

void TestOleDate::partsRoundToTheNearestSecond_data()
{
    QTest::addColumn<double>("oleDate");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("time");
    const double day = DateSerial(2024, 3, 5);
    QTest::newRow("before the epoch the fraction counts forwards")
        << -1.25 << QDate(1899, 12, 29) << QTime(6, 0);
    QTest::newRow("just after the epoch") << -0.5 << QDate(1899, 12, 30) << QTime(12, 0);
    QTest::newRow("rounds up to midnight of the next day")
        << day + 86399.9999 / 86400 << QDate(2024, 3, 6) << QTime(0, 0);
    QTest::newRow("rounds down") << day + 86399.4 / 86400 << QDate(2024, 3, 5) << QTime(23, 59, 59);
    QTest::newRow("before the epoch rounds up into the next day")
        << -1.999999999 << QDate(1899, 12, 30) << QTime(0, 0);
}

void TestOleDate::partsRoundToTheNearestSecond()
{
    QFETCH(double, oleDate);
    QFETCH(QDate, date);
    QFETCH(QTime, time);
    QCOMPARE(dateOfOleDate(oleDate), date);
    QCOMPARE(timeOfOleDate(oleDate), time);
    QCOMPARE(Year(oleDate), date.year());
    QCOMPARE(Month(oleDate), date.month());
    QCOMPARE(Day(oleDate), date.day());
    QCOMPARE(Hour(oleDate), time.hour());
    QCOMPARE(Minute(oleDate), time.minute());
    QCOMPARE(Second(oleDate), time.second());
}

void TestOleDate::weekday_data()
{
    QTest::addColumn<double>("oleDate");
    QTest::addColumn<int>("expected");
    QTest::newRow("Sunday is 1") << DateSerial(2024, 3, 3) << 1;
    QTest::newRow("Monday is 2") << DateSerial(2024, 3, 4) + 0.75 << 2;
    QTest::newRow("Saturday is 7") << DateSerial(2024, 3, 9) << 7;
    QTest::newRow("the epoch was a Saturday") << 0.0 << 7;
    QTest::newRow("the day before it a Friday") << -1.25 << 6;
}

void TestOleDate::weekday()
{
    QFETCH(double, oleDate);
    QFETCH(int, expected);
    QCOMPARE(Weekday(oleDate), expected);
}

void TestOleDate::outOfRange()
{
    QCOMPARE(errorOf([] { dateOfOleDate(2958466.0); }), 6);
    QCOMPARE(errorOf([] { dateOfOleDate(2958465.999999999); }), 6); // rounds to year 10000
    QCOMPARE(errorOf([] { Year(-657435.0); }), 6);
    QCOMPARE(errorOf([] { Hour(std::numeric_limits<double>::quiet_NaN()); }), 6);
    QCOMPARE(errorOf([] { oleDateFromDateTime(QDate(10000, 1, 1), QTime(0, 0)); }), 5);
    QCOMPARE(errorOf([] { oleDateFromDateTime(QDate(), QTime(0, 0)); }), 5);
    QCOMPARE(errorOf([] { TimeSerial(-24 * 700000, 0, 0); }), 5);
}

QTEST_GUILESS_MAIN(TestOleDate)
#include "tst_oledate.moc"
