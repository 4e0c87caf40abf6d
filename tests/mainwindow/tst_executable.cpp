#include "mainwindow/CommandLine.h"
#include "support/testhive.h"
#include "support/testtree.h"

#include <QDir>
#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

#ifndef VARNOKE_EXECUTABLE
#error "VARNOKE_EXECUTABLE names the program under test"
#endif

// The real program, for what happens before any window: the two requests it answers on the
// terminal, and a command line whose first item does not exist.
class tst_Executable : public QObject
{
    Q_OBJECT

private slots:
    void endsBeforeAnyWindow_data();
    void endsBeforeAnyWindow();
};

void tst_Executable::endsBeforeAnyWindow_data()
{
    QTest::addColumn<QStringList>("arguments"); // %1 is a file tree's root
    QTest::addColumn<QString>("printed");
    QTest::addColumn<bool>("display"); // false: no display to be had at all

    const QString usage = commandline::usageText();
    QTest::newRow("--help prints the usage") << QStringList{u"--help"_s} << usage << true;
    QTest::newRow("--version prints the version")
        << QStringList{u"--version"_s} << u"Varnoke " VARNOKE_VERSION "\n"_s << true;
    QTest::newRow("--help needs no display") << QStringList{u"--help"_s} << usage << false;
    QTest::newRow("--version behind the toolkit's own options")
        << QStringList{u"-platform"_s, u"offscreen"_s, u"--version"_s}
        << u"Varnoke " VARNOKE_VERSION "\n"_s << true;
    QTest::newRow("a first file that does not exist")
        << QStringList{u"%1/gone.jpg"_s, u"%1/a.jpg"_s} << QString() << true;
    QTest::newRow("--help beside another argument names a file")
        << QStringList{u"--help"_s, u"%1/a.jpg"_s} << QString() << true;
    QTest::newRow("./--help names a file") << QStringList{u"./--help"_s} << QString() << true;
}

void tst_Executable::endsBeforeAnyWindow()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, printed);
    QFETCH(bool, display);

    TestTree tree;
    tree.create({u"a.jpg"_s, u"f/b.jpg"_s});
    TestHive hive;
    const QByteArray settings
        = "Windows Registry Editor Version 5.00\n\n"
          "[HKEY_CURRENT_USER\\Software\\Varnoke Project\\Varnoke\\Settings]\n"
          "\"LastStub\"=\"Holiday\"\n";
    QVERIFY(TestHive::write(hive.userHive(), settings));
    const QStringList configBefore = QDir(hive.userFolder()).entryList(QDir::AllEntries);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_CONFIG_HOME"_s, hive.root() + u"/config"_s);
    environment.insert(u"XDG_CONFIG_DIRS"_s, hive.root() + u"/xdg"_s);
    environment.remove(u"VARNOKE_QUIT_AFTER_START"_s);
    if (display) {
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    } else {
        environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        environment.remove(u"DISPLAY"_s);
        environment.remove(u"WAYLAND_DISPLAY"_s);
    }
    for (QString &argument : arguments)
        argument = argument.arg(tree.root());

    QProcess program;
    program.setProcessEnvironment(environment);
    // "./--help" is looked for here, where there is no such file.
    program.setWorkingDirectory(tree.root());
    program.start(QStringLiteral(VARNOKE_EXECUTABLE), arguments);
    QVERIFY(program.waitForStarted());
    // A program that had shown its window would wait for the user; this one ends by itself.
    QVERIFY2(program.waitForFinished(60000), "the program did not end by itself");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(program.readAllStandardOutput()), printed);

    // The settings are as they were, and nothing was added beside them.
    QCOMPARE(TestHive::read(hive.userHive()), settings);
    QCOMPARE(QDir(hive.userFolder()).entryList(QDir::AllEntries), configBefore);
    QCOMPARE(tree.listing(), (QStringList{u"a.jpg"_s, u"f/"_s, u"f/b.jpg"_s}));
}

QTEST_GUILESS_MAIN(tst_Executable)
#include "tst_executable.moc"
