#include "mainwindow/CommandLine.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The command line as text: splitting it into items, building it from the program's arguments,
// and the two requests that are answered instead of starting.
class tst_CommandLine : public QObject
{
    Q_OBJECT

private slots:
    void splitItems_data();
    void splitItems();
    void commandText_data();
    void commandText();
    void informationRequested_data();
    void informationRequested();
};

void tst_CommandLine::splitItems_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("items");

    QTest::newRow("one word is one item") << u"/home/a.jpg"_s << QStringList{u"/home/a.jpg"_s};
    QTest::newRow("a blank separates items")
        << u"/p/a.jpg /p/b.jpg"_s << QStringList{u"/p/a.jpg"_s, u"/p/b.jpg"_s};
    QTest::newRow("quotes keep blanks in the item and are dropped")
        << u"\"/p/My Photos\""_s << QStringList{u"/p/My Photos"_s};
    QTest::newRow("quotes toggle inside a word")
        << u"/p/My\" \"Photos/a.jpg"_s << QStringList{u"/p/My Photos/a.jpg"_s};
    QTest::newRow("quotes around part of a word join it to the next")
        << u"a\"b c\"d e"_s << QStringList{u"ab cd"_s, u"e"_s};
    QTest::newRow("two blanks give an empty item between them")
        << u"a.jpg  b.jpg"_s << QStringList{u"a.jpg"_s, QString(), u"b.jpg"_s};
    QTest::newRow("a trailing blank gives an empty last item")
        << u"a.jpg "_s << QStringList{u"a.jpg"_s, QString()};
    QTest::newRow("a leading blank gives an empty first item")
        << u" a.jpg"_s << QStringList{QString(), u"a.jpg"_s};
    QTest::newRow("an empty pair of quotes is an empty item")
        << u"\"\""_s << QStringList{QString()};
    QTest::newRow("an unclosed quote runs to the end") << u"\"a b c"_s << QStringList{u"a b c"_s};
    QTest::newRow("blanks inside quotes are not trimmed")
        << u"\" a \" b"_s << QStringList{u" a "_s, u"b"_s};
    QTest::newRow("tabs are ordinary characters") << u"a\tb"_s << QStringList{u"a\tb"_s};
    QTest::newRow("the empty text is one empty item") << QString() << QStringList{QString()};
}

void tst_CommandLine::splitItems()
{
    QFETCH(QString, text);
    QFETCH(QStringList, items);
    QCOMPARE(commandline::splitItems(text), items);
}

void tst_CommandLine::commandText_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("text");

    QTest::newRow("no arguments give no text") << QStringList{} << QString();
    QTest::newRow("plain arguments are joined by one blank")
        << QStringList{u"/p/a.jpg"_s, u"/p/b.jpg"_s} << u"/p/a.jpg /p/b.jpg"_s;
    QTest::newRow("an argument with a blank is quoted")
        << QStringList{u"/p/My Photos"_s} << u"\"/p/My Photos\""_s;
    QTest::newRow("an argument of blanks only is quoted") << QStringList{u"  "_s} << u"\"  \""_s;
    QTest::newRow("an empty argument stays an item")
        << QStringList{u"a"_s, QString(), u"b"_s} << u"a \"\" b"_s;
}

void tst_CommandLine::commandText()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, text);
    QCOMPARE(commandline::commandText(arguments), text);
    // Splitting gives the arguments back.
    if (!arguments.isEmpty())
        QCOMPARE(commandline::splitItems(text), arguments);
}

void tst_CommandLine::informationRequested_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("answer"); // empty: the window's command line

    const QString usage = commandline::usageText();
    const QString version = u"Varnoke " VARNOKE_VERSION "\n"_s;
    QTest::newRow("--help prints the usage") << QStringList{u"--help"_s} << usage;
    QTest::newRow("--version prints the version") << QStringList{u"--version"_s} << version;
    QTest::newRow("no arguments start the window") << QStringList{} << QString();
    QTest::newRow("a file named --help is reached as ./--help")
        << QStringList{u"./--help"_s} << QString();
    QTest::newRow("--help beside another argument is a name")
        << QStringList{u"--help"_s, u"a.jpg"_s} << QString();
    QTest::newRow("--version after a file is a name")
        << QStringList{u"a.jpg"_s, u"--version"_s} << QString();
    QTest::newRow("other options are names") << QStringList{u"-h"_s} << QString();
    QTest::newRow("letter case counts") << QStringList{u"--HELP"_s} << QString();
}

void tst_CommandLine::informationRequested()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, answer);
    QCOMPARE(commandline::informationRequested(arguments).value_or(QString()), answer);
}

QTEST_APPLESS_MAIN(tst_CommandLine)
#include "tst_commandline.moc"
