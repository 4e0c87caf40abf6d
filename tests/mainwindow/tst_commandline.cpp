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

QTEST_APPLESS_MAIN(tst_CommandLine)
#include "tst_commandline.moc"
