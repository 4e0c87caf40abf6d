#include "mainwindow/commandline.h"
#include "support/testhive.h"
#include "support/testtree.h"

#include <QDir>
#include <QProcess>
#include <QTest>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

using namespace Qt::StringLiterals;

#ifndef VARNOKE_EXECUTABLE
#error "VARNOKE_EXECUTABLE names the program under test"
#endif
#ifndef VARNOKE_DRIVER
#error "VARNOKE_DRIVER names the program that drives the real window"
#endif

// The real program, for what happens before any window: the two requests it answers on the
// terminal and a command line whose first item does not exist; and its window, started as the
// program starts it, for the arguments that reach the window as the system passed them.
class tst_Executable : public QObject
{
    Q_OBJECT

private slots:
    void endsBeforeAnyWindow_data();
    void endsBeforeAnyWindow();
    void opensItsWindowOnTheNamedFolder_data();
    void opensItsWindowOnTheNamedFolder();
    void argumentsThatLookLikeOptionsAreFiles_data();
    void argumentsThatLookLikeOptionsAreFiles();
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
    // The toolkit's options are names of files, and there are none of these names here.
    QTest::newRow("the toolkit's options before --version are names")
        << QStringList{u"-platform"_s, u"offscreen"_s, u"--version"_s} << QString() << true;
    QTest::newRow("-platform and a name that is no platform end normally")
        << QStringList{u"-platform"_s, u"nowhere"_s} << QString() << true;
    QTest::newRow("--help after -- names a file")
        << QStringList{u"--"_s, u"--help"_s} << QString() << true;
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
    // A first name that is not there is told where such a start can read it.
    if (printed.isEmpty()) {
        const QByteArray told = "varnoke: "
            + QFile::encodeName(arguments.constFirst() == u"--"_s ? arguments.at(1)
                                                                  : arguments.constFirst())
            + ": no such file or folder\n";
        const QByteArray errors = program.readAllStandardError();
        QVERIFY2(errors.contains(told), errors.constData());
    }

    // The settings are as they were, and nothing was added beside them.
    QCOMPARE(TestHive::read(hive.userHive()), settings);
    QCOMPARE(QDir(hive.userFolder()).entryList(QDir::AllEntries), configBefore);
    QCOMPARE(tree.listing(), (QStringList{u"a.jpg"_s, u"f/"_s, u"f/b.jpg"_s}));
}

void tst_Executable::opensItsWindowOnTheNamedFolder_data()
{
    // Bytes, as the system passes them; "%1" is a file tree's root.
    QTest::addColumn<QByteArrayList>("arguments");
    QTest::addColumn<QString>("folder"); // the folder the window was on, relative to the root

    QTest::newRow("a first file whose name holds double quotes")
        << QByteArrayList{"%1/My \"best\" photo.jpg"} << QString();
    QTest::newRow("a first file whose name is not UTF-8")
        << QByteArrayList{"%1/caf\xe9.jpg"} << QString();
    QTest::newRow("a folder") << QByteArrayList{"%1/f"} << u"f"_s;
}

void tst_Executable::opensItsWindowOnTheNamedFolder()
{
    QFETCH(QByteArrayList, arguments);
    QFETCH(QString, folder);

    TestTree tree;
    tree.create({u"f/b.jpg"_s, u"My \"best\" photo.jpg"_s});
    const QByteArray root = QFile::encodeName(tree.root());
    // A name that is not UTF-8: the bytes of an older code page.
    const QByteArray latin1Name = root + "/caf\xe9.jpg";
    const int fd = ::open(latin1Name.constData(), O_CREAT | O_WRONLY, 0644);
    QVERIFY(fd >= 0);
    ::close(fd);
    TestHive hive;

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_CONFIG_HOME"_s, hive.root() + u"/config"_s);
    environment.insert(u"XDG_CONFIG_DIRS"_s, hive.root() + u"/xdg"_s);
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    QByteArrayList environ;
    for (const QString &entry : environment.toStringList())
        environ.append(QFile::encodeName(entry));

    // The window comes up and quits at once, which closes it and saves the folder it was on.
    QByteArrayList argv{QByteArray(VARNOKE_DRIVER), QByteArray("quit")};
    for (QByteArray argument : arguments)
        argv.append(argument.replace("%1", root));
    std::vector<char *> argp;
    for (QByteArray &argument : argv)
        argp.push_back(argument.data());
    argp.push_back(nullptr);
    std::vector<char *> envp;
    for (QByteArray &entry : environ)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    pid_t pid = 0;
    QCOMPARE(::posix_spawn(&pid, argp[0], nullptr, nullptr, argp.data(), envp.data()), 0);
    int status = 0;
    bool reaped = false;
    const auto ended = [&] {
        reaped = reaped || ::waitpid(pid, &status, WNOHANG) == pid;
        return reaped;
    };
    QTRY_VERIFY_WITH_TIMEOUT(ended(), 60000);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);

    // A program that ended before its window saved nothing.
    const QByteArray saved = TestHive::read(hive.userHive());
    const QByteArray expected = "\"CurrentDir\"=\"" + QFile::encodeName(tree.path(folder)) + "\"";
    QVERIFY2(saved.contains(expected), saved.constData());
}

void tst_Executable::argumentsThatLookLikeOptionsAreFiles_data()
{
    QTest::addColumn<QStringList>("arguments"); // relative names, in the tree's root
    QTest::addColumn<QByteArray>("told"); // on the standard error, one line a name not selected

    // A shell's "*" hands such names over as it hands over any other.
    QTest::newRow("a file named -reverse") << QStringList{u"-reverse"_s} << QByteArray();
    QTest::newRow("-style and the name after it")
        << QStringList{u"-style"_s, u"b.jpg"_s, u"-reverse"_s} << QByteArray();
    QTest::newRow("-platform and the name after it")
        << QStringList{u"-platform"_s, u"b.jpg"_s} << QByteArray();
    QTest::newRow("a file named --help after --")
        << QStringList{u"--"_s, u"--help"_s} << QByteArray();
    // No terminal shows them to a file manager's user, but its log does.
    QTest::newRow("names that select nothing are told")
        << QStringList{u"b.jpg"_s, u"b"_s, u"sub/b.jpg"_s}
        << QByteArray("varnoke: b: not selected, no such file\n"
                      "varnoke: sub/b.jpg: not selected, in another folder than the first\n");
}

void tst_Executable::argumentsThatLookLikeOptionsAreFiles()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, told);

    TestTree tree;
    tree.create(
        {u"-reverse"_s, u"-style"_s, u"-platform"_s, u"--help"_s, u"b.jpg"_s, u"sub/b.jpg"_s});
    TestHive hive;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_CONFIG_HOME"_s, hive.root() + u"/config"_s);
    environment.insert(u"XDG_CONFIG_DIRS"_s, hive.root() + u"/xdg"_s);
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);

    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(tree.root());
    // The window comes up and quits at once, which saves the folder it was on.
    program.start(QStringLiteral(VARNOKE_DRIVER), QStringList{u"quit"_s} + arguments);
    QVERIFY(program.waitForStarted());
    QVERIFY2(program.waitForFinished(60000), "the program did not end by itself");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(program.readAllStandardOutput(), QByteArray());
    const QByteArray errors = program.readAllStandardError();
    QVERIFY2(told.isEmpty() ? !errors.contains("not selected") : errors.contains(told),
             errors.constData());

    // The window was on the folder of the first name, the tree's root, not on the folder of a
    // start without names (the home folder).
    const QByteArray saved = TestHive::read(hive.userHive());
    const QByteArray expected = "\"CurrentDir\"=\"" + QFile::encodeName(tree.root()) + "\"";
    QVERIFY2(saved.contains(expected), saved.constData());
    // Nothing was renamed.
    QCOMPARE(tree.listing(),
             (QStringList{u"--help"_s, u"-platform"_s, u"-reverse"_s, u"-style"_s, u"b.jpg"_s,
                          u"sub/"_s, u"sub/b.jpg"_s}));
}

QTEST_GUILESS_MAIN(tst_Executable)
#include "tst_executable.moc"
