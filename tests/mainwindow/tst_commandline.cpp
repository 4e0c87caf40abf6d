#include "mainwindow/commandline.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The two requests on the command line that are answered instead of starting.
class tst_CommandLine : public QObject
{
    Q_OBJECT

private slots:
    void informationRequested_data();
    void informationRequested();
    void windowItems_data();
    void windowItems();
    void unselectedItemsAreToldWithinBounds_data();
    void unselectedItemsAreToldWithinBounds();
};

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

void tst_CommandLine::windowItems_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("items");

    QTest::newRow("every argument is an item")
        << QStringList{u"a.jpg"_s, u"/f/b.jpg"_s} << QStringList{u"a.jpg"_s, u"/f/b.jpg"_s};
    QTest::newRow("the toolkit's options are names")
        << QStringList{u"-style"_s, u"fusion"_s, u"-reverse"_s, u"-platform"_s, u"x"_s}
        << QStringList{u"-style"_s, u"fusion"_s, u"-reverse"_s, u"-platform"_s, u"x"_s};
    QTest::newRow("-- before the items goes") << QStringList{u"--"_s, u"--help"_s, u"-reverse"_s}
                                              << QStringList{u"--help"_s, u"-reverse"_s};
    QTest::newRow("-- between the items goes")
        << QStringList{u"a.jpg"_s, u"--"_s, u"b.jpg"_s} << QStringList{u"a.jpg"_s, u"b.jpg"_s};
    QTest::newRow("a second -- is a name") << QStringList{u"--"_s, u"--"_s} << QStringList{u"--"_s};
    QTest::newRow("--- is a name") << QStringList{u"---"_s} << QStringList{u"---"_s};
}

void tst_CommandLine::windowItems()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, items);
    QCOMPARE(commandline::windowItems(arguments), items);
}

void tst_CommandLine::unselectedItemsAreToldWithinBounds_data()
{
    QTest::addColumn<int>("count"); // items "n0", "n1", ..., none of them found
    QTest::addColumn<QString>("note");
    QTest::addColumn<int>("lines"); // of the details

    QTest::newRow("none") << 0 << QString() << 0;
    QTest::newRow("one") << 1 << u"1 named file not selected: n0"_s << 1;
    QTest::newRow("three are named") << 3 << u"3 named files not selected: n0, n1, n2"_s << 3;
    QTest::newRow("past three, how many more")
        << 5 << u"5 named files not selected: n0, n1, n2 and 2 more"_s << 5;
    QTest::newRow("past twenty lines, how many more")
        << 100000 << u"100,000 named files not selected: n0, n1, n2 and 99,997 more"_s << 21;
}

void tst_CommandLine::unselectedItemsAreToldWithinBounds()
{
    QFETCH(int, count);
    QFETCH(QString, note);
    QFETCH(int, lines);

    QList<commandline::UnselectedItem> items;
    for (int i = 0; i < count; ++i) {
        const QString name = u"n"_s + QString::number(i);
        items.append({u"/f/"_s + name, name, commandline::Unselected::NoSuchFile});
    }
    QCOMPARE(commandline::unselectedNote(items), note);
    const QString details = commandline::unselectedDetails(items);
    QCOMPARE(details.isEmpty() ? 0 : int(details.count(u'\n')) + 1, lines);
    if (count > 0)
        QVERIFY(details.startsWith(u"n0: no such file"_s));
    if (count > 20)
        QVERIFY(details.endsWith(u"\nand %1 more"_s.arg(QLocale().toString(count - 20))));
}

QTEST_APPLESS_MAIN(tst_CommandLine)
#include "tst_commandline.moc"
