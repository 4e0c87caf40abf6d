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

QTEST_APPLESS_MAIN(tst_CommandLine)
#include "tst_commandline.moc"
