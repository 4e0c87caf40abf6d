#include "platform/runtime/format.h"
#include "platform/runtime/oledate.h"

#include <QLocale>
#include <QTest>

using namespace platform;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(platform::NamedFormat)

class TestFormat : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void format_data();
    void format();
    void formatDate_data();
    void formatDate();
    void longTimePattern_data();
    void longTimePattern();
};

void TestFormat::initTestCase()
{
    if (QLocale::system().name() != u"en_US")
        QSKIP("the rows are written for the en_US locale");
}

void TestFormat::format_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero") << 0.0 << u"#,##0"_s << u"0"_s;
    QTest::newRow("thousands") << 1023.0 << u"#,##0"_s << u"1,023"_s;
    QTest::newRow("largest Long") << 2147483647.0 << u"#,##0"_s << u"2,147,483,647"_s;
    QTest::newRow("no grouping without comma") << 1024000.0 << u"0"_s << u"1024000"_s;
    QTest::newRow("negative") << -5.0 << u"#,##0"_s << u"-5"_s;
    QTest::newRow("negative, half away from zero") << -1234.5 << u"#,##0"_s << u"-1,235"_s;
    QTest::newRow("negative that rounds to zero") << -0.4 << u"0"_s << u"0"_s;
    QTest::newRow("half away from zero, not to even") << 2.5 << u"0"_s << u"3"_s;
    QTest::newRow("binary tie rounds up") << 1.125 << u"0.00"_s << u"1.13"_s;
    QTest::newRow("15 digits first") << 1.005 << u"0.00"_s << u"1.01"_s;
    QTest::newRow("rounds up to 10.00") << 10239.0 / 1024 << u"0.00"_s << u"10.00"_s;
    QTest::newRow("KB band") << 1536.0 / 1024 << u"0.00"_s << u"1.50"_s;
    QTest::newRow("MB band") << 1024000.0 / 1048576 << u"0.00"_s << u"0.98"_s;
    QTest::newRow("GB band") << 2147483647.0 / 1073741824 << u"0.00"_s << u"2.00"_s;
    QTest::newRow("carry into a new digit") << 999.96 << u"0.0"_s << u"1000.0"_s;
    QTest::newRow("carry across a group") << 999999.5 << u"#,##0"_s << u"1,000,000"_s;
    QTest::newRow("small value rounds up") << 0.05 << u"0.0"_s << u"0.1"_s;
    QTest::newRow("small value rounds down") << 0.04 << u"0.0"_s << u"0.0"_s;
    QTest::newRow("far below the last decimal") << 0.0004 << u"0.0"_s << u"0.0"_s;
    QTest::newRow("grouped decimals") << 1234567.891 << u"#,##0.00"_s << u"1,234,567.89"_s;
    QTest::newRow("optional decimals") << 1.5 << u"0.##"_s << u"1.5"_s;
    QTest::newRow("optional digits keep the point") << 1.0 << u"#.##"_s << u"1."_s;
    QTest::newRow("no integer digit required") << 0.5 << u"#.00"_s << u".50"_s;
    QTest::newRow("leading zeros") << 7.0 << u"000"_s << u"007"_s;
    QTest::newRow("beyond 15 digits") << 1e20 << u"0"_s << u"100000000000000000000"_s;
    QTest::newRow("literal text around") << 1.5 << u"0.0 KB"_s << u"1.5 KB"_s;
    QTest::newRow("no placeholder: general form") << 1.5 << QString() << u"1.5"_s;
    QTest::newRow("general form exponent") << 1e20 << QString() << u"1E+20"_s;
}

void TestFormat::format()
{
    QFETCH(double, value);
    QFETCH(QString, pattern);
    QFETCH(QString, expected);
    QCOMPARE(Format(value, pattern), expected);
}

void TestFormat::formatDate_data()
{
    QTest::addColumn<double>("oleDate");
    QTest::addColumn<NamedFormat>("format");
    QTest::addColumn<QString>("expected");
    const double day = DateSerial(2024, 3, 5);
    const double afternoon = day + TimeSerial(13, 5, 9);
    QTest::newRow("long date") << afternoon << NamedFormat::LongDate << u"Tuesday, March 5, 2024"_s;
    QTest::newRow("short date") << afternoon << NamedFormat::ShortDate << u"3/5/24"_s;
    QTest::newRow("long time has no zone") << afternoon << NamedFormat::LongTime << u"1:05:09 PM"_s;
    QTest::newRow("short time is 24-hour") << afternoon << NamedFormat::ShortTime << u"13:05"_s;
    QTest::newRow("general: date and time")
        << afternoon << NamedFormat::GeneralDate << u"3/5/24 1:05:09 PM"_s;
    QTest::newRow("general: midnight shows the date alone")
        << day << NamedFormat::GeneralDate << u"3/5/24"_s;
    QTest::newRow("general: day 0 shows the time alone")
        << TimeSerial(13, 5, 9) << NamedFormat::GeneralDate << u"1:05:09 PM"_s;
    QTest::newRow("general: zero is midnight")
        << 0.0 << NamedFormat::GeneralDate << u"12:00:00 AM"_s;
    QTest::newRow("general: a time that rounds to midnight")
        << day + 86399.9999 / 86400 << NamedFormat::GeneralDate << u"3/6/24"_s;
    QTest::newRow("general: before the epoch")
        << -1.25 << NamedFormat::GeneralDate << u"12/29/99 6:00:00 AM"_s;
}

void TestFormat::formatDate()
{
    QFETCH(double, oleDate);
    QFETCH(NamedFormat, format);
    QFETCH(QString, expected);
    QCOMPARE(FormatDate(oleDate, format), expected);
}

void TestFormat::longTimePattern_data()
{
    QTest::addColumn<QString>("localeFormat");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain space before the marker") << u"h:mm:ss AP t"_s << u"h:mm:ss AP"_s;
    QTest::newRow("narrow no-break space before the marker")
        << u"h:mm:ss\u202FAP t"_s << u"h:mm:ss AP"_s;
    QTest::newRow("no-break space after a leading marker")
        << u"AP\u00A0h:mm:ss"_s << u"AP h:mm:ss"_s;
    QTest::newRow("lower-case marker") << u"h:mm:ss\u202Fap"_s << u"h:mm:ss ap"_s;
    QTest::newRow("a blank away from the marker stays") << u"HH\u202Fmm:ss"_s << u"HH\u202Fmm:ss"_s;
    QTest::newRow("quoted text stays") << u"h:mm 'a\u202F'ss"_s << u"h:mm 'a\u202F'ss"_s;
    QTest::newRow("zone before the time, narrow blank after it")
        << u"t\u202FHH:mm:ss"_s << u"HH:mm:ss"_s;
}

void TestFormat::longTimePattern()
{
    QFETCH(QString, localeFormat);
    QFETCH(QString, expected);
    QCOMPARE(platform::longTimePattern(localeFormat), expected);
}

QTEST_GUILESS_MAIN(TestFormat)
#include "tst_format.moc"
