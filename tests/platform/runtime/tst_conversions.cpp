#include "platform/runtime/conversions.h"
#include "platform/runtime/vberror.h"

#include <QLocale>
#include <QTest>

#include <cmath>
#include <limits>
#include <optional>

using namespace platform;
using namespace Qt::StringLiterals;

namespace {

// Runs a conversion; gives the error number it raised, 0 when it returned.
template<typename F>
int errorOf(F &&conversion)
{
    try {
        conversion();
    } catch (const VbError &error) {
        return error.Number();
    }
    return 0;
}

} // namespace

class TestConversions : public QObject
{
    Q_OBJECT

private slots:
    void val_data();
    void val();
    void valAsLong_data();
    void valAsLong();
    void cintOfText_data();
    void cintOfText();
    void clngOfText_data();
    void clngOfText();
    void csngOfText_data();
    void csngOfText();
    void integerOfDouble_data();
    void integerOfDouble();
    void trim_data();
    void trim();

private:
    static void requireEnUs();
    static void addTextColumns();
};

void TestConversions::requireEnUs()
{
    if (QLocale::system().name() != u"en_US")
        QSKIP("the rows are written for the en_US locale");
}

void TestConversions::addTextColumns()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    QTest::addColumn<int>("error");
}

void TestConversions::val_data()
{
    addTextColumns();
    QTest::newRow("leading zeros") << u"007.jpg"_s << 7.0 << 0;
    QTest::newRow("number then text") << u"12.jpg"_s << 12.0 << 0;
    QTest::newRow("leading blank") << u" 2010 trip.jpg"_s << 2010.0 << 0;
    QTest::newRow("no number gives 0") << u"ture.jpg"_s << 0.0 << 0;
    QTest::newRow("empty gives 0") << QString() << 0.0 << 0;
    QTest::newRow("letters give 0") << u"abc"_s << 0.0 << 0;
    QTest::newRow("sign alone gives 0") << u"-"_s << 0.0 << 0;
    QTest::newRow("two signs give 0") << u"--1"_s << 0.0 << 0;
    QTest::newRow("exponent") << u"1e5.jpg"_s << 100000.0 << 0;
    QTest::newRow("D exponent then text") << u"12D3abc"_s << 12000.0 << 0;
    QTest::newRow("negative exponent") << u"2.5E-1"_s << 0.25 << 0;
    QTest::newRow("exponent without digits") << u"1e"_s << 1.0 << 0;
    QTest::newRow("exponent with sign only") << u"1e+x"_s << 1.0 << 0;
    QTest::newRow("blanks between digits") << u" 1 2 3"_s << 123.0 << 0;
    QTest::newRow("tab, LF and CR between digits") << u"1\t2\n3\r4"_s << 1234.0 << 0;
    QTest::newRow("blanks in exponent") << u"1 e - 2"_s << 0.01 << 0;
    QTest::newRow("blank after sign") << u"- 7"_s << -7.0 << 0;
    QTest::newRow("plus sign") << u"+7"_s << 7.0 << 0;
    QTest::newRow("fraction without integer part") << u"-.5"_s << -0.5 << 0;
    QTest::newRow("second point stops") << u"1.2.3"_s << 1.2 << 0;
    QTest::newRow("comma is no decimal separator") << u"1,5"_s << 1.0 << 0;
    QTest::newRow("hex stops at non-digit") << u"&Head"_s << 3757.0 << 0;
    QTest::newRow("4 hex digits wrap as 16-bit") << u"&HFFFF"_s << -1.0 << 0;
    QTest::newRow("small hex") << u"&hff"_s << 255.0 << 0;
    QTest::newRow("5 hex digits are 32-bit") << u"&H10000"_s << 65536.0 << 0;
    QTest::newRow("8 hex digits wrap as 32-bit") << u"&HFFFFFFFF"_s << -1.0 << 0;
    QTest::newRow("leading zeros do not widen hex") << u"&H0000FFFF"_s << -1.0 << 0;
    QTest::newRow("Long suffix keeps hex unsigned") << u"&HFFFF&"_s << 65535.0 << 0;
    QTest::newRow("hex beyond 32 bits") << u"&H100000000"_s << 0.0 << 6;
    QTest::newRow("hex beyond Integer with suffix") << u"&H10000%"_s << 0.0 << 6;
    QTest::newRow("octal") << u"&O17"_s << 15.0 << 0;
    QTest::newRow("16-bit octal wraps") << u"&o177777"_s << -1.0 << 0;
    QTest::newRow("ampersand without radix gives 0") << u"&123"_s << 0.0 << 0;
    QTest::newRow("Integer suffix") << u"123%"_s << 123.0 << 0;
    QTest::newRow("Integer suffix on a fraction") << u"5.5%"_s << 0.0 << 13;
    QTest::newRow("Long suffix on a fraction") << u"5.5&"_s << 0.0 << 13;
    QTest::newRow("Integer suffix out of range") << u"40000%"_s << 0.0 << 6;
    QTest::newRow("Long suffix out of range") << u"3000000000&"_s << 0.0 << 6;
    QTest::newRow("whole value with point and suffix") << u"5.0%"_s << 5.0 << 0;
    QTest::newRow("Single suffix") << u"7.5!"_s << 7.5 << 0;
    QTest::newRow("Double suffix") << u"7.5#"_s << 7.5 << 0;
    QTest::newRow("Currency suffix") << u"7.5@"_s << 7.5 << 0;
    QTest::newRow("infinite") << u"1e400"_s << 0.0 << 6;
    QTest::newRow("underflow gives 0") << u"1e-400"_s << 0.0 << 0;
}

void TestConversions::val()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    QFETCH(int, error);
    double value = -999;
    QCOMPARE(errorOf([&] { value = Val(text); }), error);
    if (error == 0) {
        QCOMPARE(value, expected);
        QVERIFY(!std::signbit(value) || expected < 0);
    }
}

void TestConversions::valAsLong_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<qint32>>("expected");

    using N = std::optional<qint32>;
    QTest::newRow("ordinary") << u"007.jpg"_s << N(7);
    QTest::newRow("empty reads 0") << QString() << N(0);
    QTest::newRow("no number reads 0") << u"abc"_s << N(0);
    QTest::newRow("negative") << u"-5x"_s << N(-5);
    QTest::newRow("a fraction rounds half to even, down") << u"12.5"_s << N(12);
    QTest::newRow("a fraction rounds half to even, up") << u"13.5"_s << N(14);
    QTest::newRow("the top of the range") << u"2147483647"_s << N(2147483647);
    QTest::newRow("the bottom of the range") << u"-2147483648"_s << N(-2147483647 - 1);
    QTest::newRow("one beyond the top") << u"2147483648"_s << N();
    QTest::newRow("huge") << u"99999999999"_s << N();
    QTest::newRow("infinite") << u"1e400"_s << N();
    QTest::newRow("a type suffix Val refuses") << u"5.5%"_s << N();
    QTest::newRow("hex wraps") << u"&HFFFF"_s << N(-1);
}

// The same number as the two conversions that raise, and nothing where they raise.
void TestConversions::valAsLong()
{
    QFETCH(QString, text);
    QFETCH(std::optional<qint32>, expected);
    std::optional<qint32> raising;
    if (errorOf([&] { raising = CLng(Val(text)); }) != 0)
        raising.reset();
    QCOMPARE(raising, expected);
    QCOMPARE(platform::valAsLong(text), expected);
}

void TestConversions::cintOfText_data()
{
    addTextColumns();
    QTest::newRow("0.5 to even") << u"0.5"_s << 0.0 << 0;
    QTest::newRow("1.5 to even") << u"1.5"_s << 2.0 << 0;
    QTest::newRow("2.5 to even") << u"2.5"_s << 2.0 << 0;
    QTest::newRow("3.5 to even") << u"3.5"_s << 4.0 << 0;
    QTest::newRow("-2.5 to even") << u"-2.5"_s << -2.0 << 0;
    QTest::newRow("surrounding blanks") << u" 7 "_s << 7.0 << 0;
    QTest::newRow("plus sign") << u"+7"_s << 7.0 << 0;
    QTest::newRow("trailing sign") << u"12-"_s << -12.0 << 0;
    QTest::newRow("parentheses") << u"(5)"_s << -5.0 << 0;
    QTest::newRow("currency symbol") << u"$5"_s << 5.0 << 0;
    QTest::newRow("sign and currency") << u"-$5"_s << -5.0 << 0;
    QTest::newRow("everything at once") << u" ($1,234.50) "_s << -1234.0 << 0;
    QTest::newRow("group separator") << u"1,234"_s << 1234.0 << 0;
    QTest::newRow("exponent") << u"1.5E3"_s << 1500.0 << 0;
    QTest::newRow("hex wraps") << u"&HFFFF"_s << -1.0 << 0;
    QTest::newRow("octal") << u"&O10"_s << 8.0 << 0;
    QTest::newRow("lowest") << u"-32768"_s << -32768.0 << 0;
    QTest::newRow("rounds down into range") << u"32766.5"_s << 32766.0 << 0;
    QTest::newRow("empty") << QString() << 0.0 << 13;
    QTest::newRow("blanks only") << u"   "_s << 0.0 << 13;
    QTest::newRow("garbage") << u"x"_s << 0.0 << 13;
    QTest::newRow("trailing garbage") << u"12abc"_s << 0.0 << 13;
    QTest::newRow("blank inside") << u"1 2"_s << 0.0 << 13;
    QTest::newRow("two signs") << u"-5-"_s << 0.0 << 13;
    QTest::newRow("sign in parentheses") << u"(-5)"_s << 0.0 << 13;
    QTest::newRow("unclosed parenthesis") << u"(5"_s << 0.0 << 13;
    QTest::newRow("unopened parenthesis") << u"5)"_s << 0.0 << 13;
    QTest::newRow("two currency symbols") << u"$5$"_s << 0.0 << 13;
    QTest::newRow("exponent without digits") << u"1e"_s << 0.0 << 13;
    QTest::newRow("point alone") << u"."_s << 0.0 << 13;
    QTest::newRow("hex without digits") << u"&H"_s << 0.0 << 13;
    QTest::newRow("bad hex digit") << u"&HG"_s << 0.0 << 13;
    QTest::newRow("ampersand alone") << u"&12"_s << 0.0 << 13;
    QTest::newRow("above range") << u"32768"_s << 0.0 << 6;
    QTest::newRow("below range") << u"-32769"_s << 0.0 << 6;
    QTest::newRow("rounds up out of range") << u"32767.5"_s << 0.0 << 6;
    QTest::newRow("17-bit hex") << u"&H10000"_s << 0.0 << 6;
    QTest::newRow("infinite") << u"1e400"_s << 0.0 << 6;
}

void TestConversions::cintOfText()
{
    requireEnUs();
    QFETCH(QString, text);
    QFETCH(double, expected);
    QFETCH(int, error);
    qint16 value = 0;
    QCOMPARE(errorOf([&] { value = CInt(text); }), error);
    if (error == 0)
        QCOMPARE(value, qint16(expected));
}

void TestConversions::clngOfText_data()
{
    addTextColumns();
    QTest::newRow("2.5 to even") << u"2.5"_s << 2.0 << 0;
    QTest::newRow("negative half to even") << u"(3.5)"_s << -4.0 << 0;
    QTest::newRow("groups") << u"1,000,000"_s << 1000000.0 << 0;
    QTest::newRow("highest") << u"2147483647"_s << 2147483647.0 << 0;
    QTest::newRow("lowest") << u"-2147483648"_s << -2147483648.0 << 0;
    QTest::newRow("16-bit hex wraps") << u"&HFFFF"_s << -1.0 << 0;
    QTest::newRow("wider hex does not") << u"&H10000"_s << 65536.0 << 0;
    QTest::newRow("32-bit hex wraps") << u"&HFFFFFFFF"_s << -1.0 << 0;
    QTest::newRow("not a number") << u"ten"_s << 0.0 << 13;
    QTest::newRow("above range") << u"2147483648"_s << 0.0 << 6;
    QTest::newRow("rounds up out of range") << u"2147483647.5"_s << 0.0 << 6;
    QTest::newRow("hex beyond 32 bits") << u"&H100000000"_s << 0.0 << 6;
}

void TestConversions::clngOfText()
{
    requireEnUs();
    QFETCH(QString, text);
    QFETCH(double, expected);
    QFETCH(int, error);
    qint32 value = 0;
    QCOMPARE(errorOf([&] { value = CLng(text); }), error);
    if (error == 0)
        QCOMPARE(value, qint32(expected));
}

void TestConversions::csngOfText_data()
{
    addTextColumns();
    QTest::newRow("fraction is kept") << u"1.5"_s << 1.5 << 0;
    QTest::newRow("nearest float") << u"0.1"_s << double(0.1f) << 0;
    QTest::newRow("parentheses") << u"(2.25)"_s << -2.25 << 0;
    QTest::newRow("large") << u"1e38"_s << double(1e38f) << 0;
    QTest::newRow("hex") << u"&HFFFF"_s << -1.0 << 0;
    QTest::newRow("beyond float") << u"3.5E38"_s << 0.0 << 6;
    QTest::newRow("beyond float, negative") << u"-3.5E38"_s << 0.0 << 6;
    QTest::newRow("not a number") << u"1.5x"_s << 0.0 << 13;
}

void TestConversions::csngOfText()
{
    requireEnUs();
    QFETCH(QString, text);
    QFETCH(double, expected);
    QFETCH(int, error);
    float value = 0;
    QCOMPARE(errorOf([&] { value = CSng(text); }), error);
    if (error == 0)
        QCOMPARE(value, float(expected));
}

void TestConversions::integerOfDouble_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("cint");
    QTest::addColumn<int>("cintError");
    QTest::addColumn<qint64>("clng");
    QTest::addColumn<int>("clngError");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("0.5 to even") << 0.5 << 0 << 0 << qint64(0) << 0;
    QTest::newRow("1.5 to even") << 1.5 << 2 << 0 << qint64(2) << 0;
    QTest::newRow("2.5 to even") << 2.5 << 2 << 0 << qint64(2) << 0;
    QTest::newRow("-1.5 to even") << -1.5 << -2 << 0 << qint64(-2) << 0;
    QTest::newRow("Integer top") << 32767.4 << 32767 << 0 << qint64(32767) << 0;
    QTest::newRow("rounds out of Integer") << 32767.5 << 0 << 6 << qint64(32768) << 0;
    QTest::newRow("Long bottom, half to even")
        << -2147483648.5 << 0 << 6 << qint64(-2147483648) << 0;
    QTest::newRow("rounds out of Long") << 2147483647.5 << 0 << 6 << qint64(0) << 6;
    QTest::newRow("NaN") << nan << 0 << 6 << qint64(0) << 6;
    QTest::newRow("infinite") << inf << 0 << 6 << qint64(0) << 6;
}

void TestConversions::integerOfDouble()
{
    QFETCH(double, value);
    QFETCH(int, cint);
    QFETCH(int, cintError);
    QFETCH(qint64, clng);
    QFETCH(int, clngError);
    qint16 i = 0;
    QCOMPARE(errorOf([&] { i = CInt(value); }), cintError);
    if (cintError == 0)
        QCOMPARE(int(i), cint);
    qint32 l = 0;
    QCOMPARE(errorOf([&] { l = CLng(value); }), clngError);
    if (clngError == 0)
        QCOMPARE(qint64(l), clng);
}

void TestConversions::trim_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("blanks at both ends go, inner ones stay")
        << u"  Holiday  2024 "_s << u"Holiday  2024"_s;
    QTest::newRow("tabs and line feeds stay") << u"\t Holiday \n"_s << u"\t Holiday \n"_s;
    QTest::newRow("only blanks gives an empty text") << u"   "_s << QString();
    QTest::newRow("no blanks is unchanged") << u"Holiday"_s << u"Holiday"_s;
}

void TestConversions::trim()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(Trim(text), expected);
}

QTEST_GUILESS_MAIN(TestConversions)
#include "tst_conversions.moc"
