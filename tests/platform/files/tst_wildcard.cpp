#include "platform/files/casefold.h"
#include "platform/files/wildcard.h"

#include <QTest>

using namespace platform;
using namespace Qt::StringLiterals;

class TestWildcard : public QObject
{
    Q_OBJECT

private slots:
    void matches_data();
    void matches();
    void foldsUnitByUnit_data();
    void foldsUnitByUnit();
    void comparesFolded_data();
    void comparesFolded();
};

void TestWildcard::matches_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("expected");

    auto row = [](const char *what, const QString &pattern, const QString &name, bool expected) {
        QTest::addRow("%s: %s ~ %s", what, qPrintable(pattern), qPrintable(name))
            << pattern << name << expected;
    };
    row("star dot star matches a name without extension", u"*.*"_s, u"README"_s, true);
    row("star dot star matches several periods", u"*.*"_s, u"a.b.c"_s, true);
    row("star matches a dot name", u"*"_s, u".hidden"_s, true);
    row("star dot matches no extension", u"*."_s, u"Holiday001"_s, true);
    row("star dot refuses an extension", u"*."_s, u"a.txt"_s, false);
    row("star dot refuses inner periods", u"*."_s, u"a.b.c"_s, false);
    row("star dot matches a name ending in a period", u"Holiday*."_s, u"Holiday7."_s, true);
    row("star dot matches a last period that ends the name", u"*."_s, u"a.b."_s, true);
    row("a star that took the last period stops there", u"*."_s, u"a.b"_s, false);
    row("a star that took the last period leaves the extension unmatched", u"Holiday*.JPG"_s,
        u"Holiday7."_s, false);
    row("the extension after a name's last period still decides", u"*.txt"_s, u"a.txt."_s, false);
    row("extension pattern", u"Holiday*.JPG"_s, u"Holiday001.JPG"_s, true);
    row("star before a period may cross inner periods", u"Holiday*.JPG"_s, u"holiday7.x.jpg"_s,
        true);
    row("the extension must be the last one", u"Holiday*.JPG"_s, u"Holiday1.JPG.bak"_s, false);
    row("extension only", u"*.txt"_s, u".txt"_s, true);
    row("last extension decides", u"*.txt"_s, u"a.txt.bak"_s, false);
    row("question mark after a period matches no extension", u"*.?"_s, u"README"_s, true);
    row("question mark after a period matches one letter", u"*.?"_s, u"a.b"_s, true);
    row("question mark after a period refuses two letters", u"*.?"_s, u"a.bc"_s, false);
    row("question mark may match the end", u"a?"_s, u"a"_s, true);
    row("question mark matches one letter", u"a?"_s, u"ab"_s, true);
    row("question mark matches only one letter", u"a?"_s, u"abc"_s, false);
    row("question marks may stop at a period", u"??.txt"_s, u"a.txt"_s, true);
    row("question marks match two letters", u"??.txt"_s, u"ab.txt"_s, true);
    row("question marks match at most two letters", u"??.txt"_s, u"abc.txt"_s, false);
    row("question mark never matches a period", u"a?b"_s, u"a.b"_s, false);
    row("period before a question mark matches the end", u"a.?"_s, u"a"_s, true);
    row("period before a question mark matches a period", u"a.?"_s, u"a.b"_s, true);
    row("inner star", u"*1*"_s, u"Holiday001.JPG"_s, true);
    row("trailing period stops the last star at the extension", u"a*b*."_s, u"axb.txt"_s, false);
    row("trailing period keeps the other stars plain", u"a*b*."_s, u"a.xb"_s, true);
    row("a name ending in a period matches itself", u"Photos."_s, u"Photos."_s, true);
    row("a name ending in a blank matches itself", u"x.JPG "_s, u"x.jpg "_s, true);
    row("a trailing period still matches no extension", u"Photos."_s, u"photos"_s, true);
    row("question marks before a kept period", u"a??."_s, u"ab."_s, true);
    row("plain name compares folded", u"HOLIDAY001.jpg"_s, u"holiday001.JPG"_s, true);
    row("plain name must be whole", u"holiday"_s, u"holiday001"_s, false);
    row("an empty name never matches", u"*"_s, QString(), false);
    row("less-than is a character, not a star", u"<"_s, u"abc"_s, false);
    row("less-than matches itself", u"a<b"_s, u"A<B"_s, true);
    row("greater-than is a character, not a question mark", u"a>"_s, u"ab"_s, false);
    row("a double quote is a character, not a period", u"a\"b"_s, u"a.b"_s, false);
    row("a double quote matches itself", u"*\""_s, u"say \"cheese\""_s, true);
    row("many stars stay cheap", u"*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b"_s, QString(200, u'a'), false);
}

void TestWildcard::matches()
{
    QFETCH(QString, pattern);
    QFETCH(QString, name);
    QFETCH(bool, expected);
    QCOMPARE(matchesPattern(name, pattern), expected);
}

void TestWildcard::foldsUnitByUnit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("folded");

    QTest::newRow("ASCII letters") << u"Pic_01.jpg"_s << u"PIC_01.JPG"_s;
    QTest::newRow("sharp s keeps the length") << u"straße"_s << u"STRAßE"_s;
    QTest::newRow("ligature keeps the length") << u"\uFB01le"_s << u"\uFB01LE"_s;
    QTest::newRow("final sigma becomes capital sigma") << u"\u03C2\u03C3"_s << u"\u03A3\u03A3"_s;
    QTest::newRow("accented letters") << u"\u00E9t\u00E9"_s << u"\u00C9T\u00C9"_s;
    QTest::newRow("letters without a way back stay")
        << u"\u0131\u017F\u00B5\u01C5"_s << u"\u0131\u017F\u00B5\u01C5"_s;
    QTest::newRow("signs that look like letters stay") << u"\u212A\u2126"_s << u"\u212A\u2126"_s;
    QTest::newRow("surrogates stay") << u"\U00010428"_s << u"\U00010428"_s;
}

void TestWildcard::foldsUnitByUnit()
{
    QFETCH(QString, text);
    QFETCH(QString, folded);
    QCOMPARE(foldName(text), folded);
}

void TestWildcard::comparesFolded_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("equal");

    QTest::newRow("letter case") << u"Holiday.JPG"_s << u"hOLIDAY.jpg"_s << true;
    QTest::newRow("sigma forms") << u"\u03C2"_s << u"\u03C3"_s << true;
    QTest::newRow("accented letter case") << u"\u00E9"_s << u"\u00C9"_s << true;
    QTest::newRow("sharp s is not double s") << u"straße"_s << u"STRASSE"_s << false;
    QTest::newRow("sharp s is not capital sharp s") << u"\u00DF"_s << u"\u1E9E"_s << false;
    QTest::newRow("Kelvin sign is not k") << u"\u212A"_s << u"k"_s << false;
    QTest::newRow("Kelvin sign is not K") << u"\u212A"_s << u"K"_s << false;
    QTest::newRow("long s is not s") << u"\u017F"_s << u"s"_s << false;
    QTest::newRow("dotless i is not I") << u"\u0131"_s << u"I"_s << false;
    QTest::newRow("micro sign is not mu") << u"\u00B5"_s << u"\u03BC"_s << false;
    QTest::newRow("composed is not decomposed") << u"\u00E9"_s << u"e\u0301"_s << false;
    QTest::newRow("letters beyond the BMP keep their case")
        << u"\U00010428"_s << u"\U00010400"_s << false;
    QTest::newRow("length differs") << u"ab"_s << u"abc"_s << false;
}

void TestWildcard::comparesFolded()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, equal);
    QCOMPARE(namesEqualFolded(a, b), equal);
    // A pattern without wildcards compares the same way.
    QCOMPARE(matchesPattern(a, b), equal);
}

QTEST_APPLESS_MAIN(TestWildcard)
#include "tst_wildcard.moc"
