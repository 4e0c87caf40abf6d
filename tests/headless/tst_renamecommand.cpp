// The rename without a window, through the real program on folders the tests make, with no
// display, no Wayland compositor and no session bus to be had: the lines it prints, what the
// batch does on disk, its dry run, its journal and the undo of it, and its exit status.

#include "support/testtree.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTest>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

using namespace Qt::StringLiterals;

#ifndef VARNOKE_EXECUTABLE
#error "VARNOKE_EXECUTABLE names the program under test"
#endif

namespace {

struct Run
{
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// Every entry below `root` by its bytes, a folder with a trailing "/" and nothing, a file with
// its content: names that are not UTF-8 are kept as the disk has them.
void snapshotInto(const QByteArray &root, const QByteArray &relative,
                  QMap<QByteArray, QByteArray> &entries)
{
    DIR *dir = ::opendir(QByteArray(root + relative).constData());
    if (!dir)
        return;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const QByteArray path = relative + name;
        const QByteArray full = root + path;
        struct stat st = {};
        if (::lstat(full.constData(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            entries.insert(path + '/', QByteArray());
            snapshotInto(root, path + '/', entries);
        } else {
            // Opened by its bytes: a name that is not UTF-8 has no text that names it.
            QFile file;
            const int fd = ::open(full.constData(), O_RDONLY);
            QByteArray content;
            if (fd >= 0 && file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
                content = file.readAll();
            entries.insert(path, content);
        }
    }
    ::closedir(dir);
}

QMap<QByteArray, QByteArray> snapshot(const QString &root)
{
    QMap<QByteArray, QByteArray> entries;
    snapshotInto(QFile::encodeName(root) + '/', QByteArray(), entries);
    return entries;
}

// One argument for the shell, whatever its bytes: printf writes it from octal escapes, so that
// a name that is not UTF-8 reaches the program as the bytes it is.
QString shellWord(const QByteArray &bytes)
{
    QString word = u"\"$(printf '"_s;
    for (const char c : bytes)
        word += u"\\%1"_s.arg(uint(uchar(c)), 3, 8, QChar(u'0'));
    return word + u"')\""_s;
}

} // namespace

class tst_RenameCommand : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void batchTellsEachFileAndUndoes_data();
    void batchTellsEachFileAndUndoes();
    void endsWithoutRenaming_data();
    void endsWithoutRenaming();
    void readerThatGoesAwayDoesNotStopTheBatch();

private:
    // No display, no Wayland socket and no session bus; the journal in the test's own folder.
    QProcessEnvironment environment() const;
    // The program with these arguments ("%1" is the tree's root), its journal in the tree's
    // "state" folder and nothing of a desktop in its environment.
    Run run(const QByteArrayList &arguments) const;
    // The batch files of the journal.
    QStringList journalFiles() const;
    // Makes the files, each holding its own path, and the folders (ending in "/").
    void makeTree(const QByteArrayList &entries);

    std::unique_ptr<TestTree> m_tree;
    QString m_state;
};

void tst_RenameCommand::init()
{
    m_tree = std::make_unique<TestTree>();
    QVERIFY(m_tree->isValid());
    // Outside the tree, so that snapshots of the tree see the files alone.
    m_state = m_tree->root() + u".state"_s;
    QDir(m_state).removeRecursively();
}

void tst_RenameCommand::cleanup()
{
    QDir(m_state).removeRecursively();
    m_tree.reset();
}

QProcessEnvironment tst_RenameCommand::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"DISPLAY"_s);
    environment.remove(u"WAYLAND_DISPLAY"_s);
    environment.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
    // The toolkit's display plugin, were it started, would find no display and end the program.
    environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    environment.insert(u"XDG_STATE_HOME"_s, m_state);
    environment.insert(u"XDG_CONFIG_HOME"_s, m_state + u"/config"_s);
    return environment;
}

namespace {

// Standard error less the note Qt writes where the locale the environment names is not installed
// (a fresh system without the test's en_US.UTF-8), which says it went on in C.UTF-8.
QByteArray withoutLocaleNote(QByteArray err)
{
    const qsizetype start = err.indexOf("Detected locale \"");
    if (start < 0)
        return err;
    const QByteArray end = "for more information.\n";
    const qsizetype stop = err.indexOf(end, start);
    if (stop >= 0)
        err.remove(start, stop + end.size() - start);
    return err;
}

} // namespace

Run tst_RenameCommand::run(const QByteArrayList &arguments) const
{
    QStringList words{u"exec"_s, shellWord(VARNOKE_EXECUTABLE)};
    const QByteArray root = QFile::encodeName(m_tree->root());
    for (QByteArray argument : arguments)
        words << shellWord(argument.replace("%1", root));
    QProcess program;
    program.setProcessEnvironment(environment());
    program.setWorkingDirectory(m_tree->root());
    program.start(u"/bin/sh"_s, {u"-c"_s, words.join(u' ')});
    Run result;
    if (!program.waitForFinished(60000) || program.exitStatus() != QProcess::NormalExit)
        return result;
    result.code = program.exitCode();
    result.out = program.readAllStandardOutput();
    result.err = withoutLocaleNote(program.readAllStandardError());
    return result;
}

QStringList tst_RenameCommand::journalFiles() const
{
    return QDir(m_state + u"/varnoke"_s).entryList(QDir::Files);
}

void tst_RenameCommand::makeTree(const QByteArrayList &entries)
{
    const QByteArray root = QFile::encodeName(m_tree->root()) + '/';
    for (const QByteArray &entry : entries) {
        const QByteArray path = root + entry;
        for (qsizetype slash = path.indexOf('/', root.size()); slash >= 0;
             slash = path.indexOf('/', slash + 1))
            ::mkdir(path.left(slash).constData(), 0755);
        if (entry.endsWith('/'))
            continue;
        const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        QVERIFY2(fd >= 0, path.constData());
        QCOMPARE(::write(fd, entry.constData(), size_t(entry.size())), ssize_t(entry.size()));
        ::close(fd);
    }
}

void tst_RenameCommand::batchTellsEachFileAndUndoes_data()
{
    QTest::addColumn<QByteArrayList>("entries"); // files hold their own paths
    QTest::addColumn<QByteArrayList>("arguments"); // after --rename; "%1" is the tree's root
    QTest::addColumn<QByteArray>("lines"); // on the standard output; "%1" is the tree's root
    QTest::addColumn<QByteArray>("summary"); // on the standard error
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArrayList>("after"); // what the batch moved: paths "old>new"
    QTest::addColumn<QByteArrayList>("lost"); // the files replaced for good

    const QByteArrayList pictures{"p/b.JPG",       "p/a.jpg",     "p/C.png",
                                  "p/.hidden.jpg", "p/sub/x.jpg", "other/o.jpg"};
    QTest::newRow("a folder renames every file of its list, in the list's order")
        << pictures << QByteArrayList{"X", "--", "%1/p"}
        << QByteArray("a.jpg -> X1.jpg\nb.JPG -> X2.JPG\nC.png -> X3.png\n") << QByteArray() << 0
        << QByteArrayList{"p/a.jpg>p/X1.jpg", "p/b.JPG>p/X2.JPG", "p/C.png>p/X3.png"}
        << QByteArrayList();
    QTest::newRow("a folder named with a separator after it is that folder")
        << pictures << QByteArrayList{"X", "%1/p/"}
        << QByteArray("a.jpg -> X1.jpg\nb.JPG -> X2.JPG\nC.png -> X3.png\n") << QByteArray() << 0
        << QByteArrayList{"p/a.jpg>p/X1.jpg", "p/b.JPG>p/X2.JPG", "p/C.png>p/X3.png"}
        << QByteArrayList();
    QTest::newRow("files are renamed in the list's order, each once")
        << pictures << QByteArrayList{"X", "%1/p/C.png", "%1/p/a.jpg", "%1/p/C.png"}
        << QByteArray("a.jpg -> X1.jpg\nC.png -> X2.png\n") << QByteArray() << 0
        << QByteArrayList{"p/a.jpg>p/X1.jpg", "p/C.png>p/X2.png"} << QByteArrayList();
    QTest::newRow("items the list does not show are left, each with its reason")
        << pictures << QByteArrayList{"X",         "%1/p/a.jpg",     "%1/p/.hidden.jpg",
                                      "%1/p/sub",  "%1/other/o.jpg", "%1/p/gone.jpg",
                                      "%1/p/A.JPG"}
        << QByteArray("a.jpg -> X1.jpg\n.hidden.jpg: hidden, so not in the list\n"
                      "sub: a folder, not a file\n%1/other/o.jpg: in another folder than the "
                      "first\ngone.jpg: no such file\n")
        << QByteArray("varnoke: 1 renamed; 4 named items not selected\n") << 1
        << QByteArrayList{"p/a.jpg>p/X1.jpg"} << QByteArrayList();
    QTest::newRow("a folder beside files is left, and the files are renamed")
        << pictures << QByteArrayList{"X", "%1/p/sub", "%1/p/b.JPG"}
        << QByteArray("b.JPG -> X1.JPG\nsub: a folder, not a file\n")
        << QByteArray("varnoke: 1 renamed; 1 named item not selected\n") << 1
        << QByteArrayList{"p/b.JPG>p/X1.JPG"} << QByteArrayList();
    QTest::newRow("names that are not UTF-8 are written with their bytes escaped")
        << QByteArrayList{"p/caf\xe9.jpg"} << QByteArrayList{"\xc3\x84\xff", "%1/p/caf\xe9.jpg"}
        << QByteArray("caf\\xE9.jpg -> \xc3\x84\\xFF1.jpg\n") << QByteArray() << 0
        << QByteArrayList{"p/caf\xe9.jpg>p/\xc3\x84\xff"
                          "1.jpg"}
        << QByteArrayList();
    QTest::newRow("a line break and a backslash in a name are escaped")
        << QByteArrayList{"p/a\nb.jpg", "p/c\\d.jpg"} << QByteArrayList{"X", "%1/p"}
        << QByteArray("a\\x0Ab.jpg -> X1.jpg\nc\\\\d.jpg -> X2.jpg\n") << QByteArray() << 0
        << QByteArrayList{"p/a\nb.jpg>p/X1.jpg", "p/c\\d.jpg>p/X2.jpg"} << QByteArrayList();
    QTest::newRow("--move-to puts the files into the folder and names it")
        << QByteArrayList{"p/a.jpg", "p/b.jpg", "t/"}
        << QByteArrayList{"X", "--move-to", "%1/t", "%1/p"}
        << QByteArray("a.jpg -> %1/t/X1.jpg\nb.jpg -> %1/t/X2.jpg\n") << QByteArray() << 0
        << QByteArrayList{"p/a.jpg>t/X1.jpg", "p/b.jpg>t/X2.jpg"} << QByteArrayList();
    QTest::newRow("--move-to a folder that is not there leaves every file")
        << QByteArrayList{"p/a.jpg"} << QByteArrayList{"X", "--move-to=%1/t", "%1/p"}
        << QByteArray("a.jpg: the target folder is missing\n")
        << QByteArray("varnoke: 0 renamed, 1 not renamed (target folder missing)\n") << 1
        << QByteArrayList() << QByteArrayList();
    QTest::newRow("--next, --increment and --digits number the files")
        << QByteArrayList{"p/a.jpg", "p/b.jpg"}
        << QByteArrayList{"X", "--next=7", "--increment", "-3", "--digits", "3", "%1/p"}
        << QByteArray("a.jpg -> X007.jpg\nb.jpg -> X004.jpg\n") << QByteArray() << 0
        << QByteArrayList{"p/a.jpg>p/X007.jpg", "p/b.jpg>p/X004.jpg"} << QByteArrayList();
    QTest::newRow("a file at its new name already counts as renamed")
        << QByteArrayList{"p/X1.jpg"} << QByteArrayList{"X", "%1/p"}
        << QByteArray("X1.jpg -> X1.jpg\n") << QByteArray() << 0 << QByteArrayList()
        << QByteArrayList();

    // A name taken by a file outside the batch, under each policy.
    const QByteArrayList taken{"p/a.jpg", "p/X1.jpg", "p/X5.jpg"};
    QTest::newRow("next available passes over a taken name")
        << taken << QByteArrayList{"X", "--policy", "next", "%1/p/a.jpg"}
        << QByteArray("a.jpg -> X2.jpg\n") << QByteArray() << 0
        << QByteArrayList{"p/a.jpg>p/X2.jpg"} << QByteArrayList();
    QTest::newRow("the policy is next available unless told")
        << taken << QByteArrayList{"X", "%1/p/a.jpg"} << QByteArray("a.jpg -> X2.jpg\n")
        << QByteArray() << 0 << QByteArrayList{"p/a.jpg>p/X2.jpg"} << QByteArrayList();
    QTest::newRow("highest free goes above the highest number taken")
        << taken << QByteArrayList{"X", "--policy=highest", "%1/p/a.jpg"}
        << QByteArray("a.jpg -> X6.jpg\n") << QByteArray() << 0
        << QByteArrayList{"p/a.jpg>p/X6.jpg"} << QByteArrayList();
    QTest::newRow("overwrite replaces the file outside the batch and says so")
        << taken << QByteArrayList{"X", "--policy", "overwrite", "%1/p/a.jpg"}
        << QByteArray("a.jpg -> X1.jpg (replacing X1.jpg for good)\n") << QByteArray() << 0
        << QByteArrayList{"p/a.jpg>p/X1.jpg"} << QByteArrayList{"p/X1.jpg"};
    QTest::newRow("overwrite never replaces a file of the batch")
        << QByteArrayList{"p/a.jpg", "p/X1.jpg"}
        << QByteArrayList{"X", "--policy", "overwrite", "%1/p"}
        << QByteArray("a.jpg: the name is taken by another file of the batch\nX1.jpg -> X2.jpg\n")
        << QByteArray("varnoke: 1 renamed, 1 not renamed (name taken)\n") << 1
        << QByteArrayList{"p/X1.jpg>p/X2.jpg"} << QByteArrayList();
}

void tst_RenameCommand::batchTellsEachFileAndUndoes()
{
    QFETCH(QByteArrayList, entries);
    QFETCH(QByteArrayList, arguments);
    QFETCH(QByteArray, lines);
    QFETCH(QByteArray, summary);
    QFETCH(int, code);
    QFETCH(QByteArrayList, after);
    QFETCH(QByteArrayList, lost);

    makeTree(entries);
    const QMap<QByteArray, QByteArray> before = snapshot(m_tree->root());
    lines.replace("%1", QFile::encodeName(m_tree->root()));
    arguments.prepend("--rename");

    // The dry run tells what the batch will do and changes nothing, not even the journal.
    const Run dry
        = run(QByteArrayList(arguments).mid(0, 2) + QByteArrayList{"--dry-run"} + arguments.mid(2));
    QCOMPARE(dry.out, lines);
    QCOMPARE(dry.err, summary);
    QCOMPARE(dry.code, code);
    QCOMPARE(snapshot(m_tree->root()), before);
    QVERIFY(!QFileInfo::exists(m_state + u"/varnoke"_s));

    const Run batch = run(arguments);
    QCOMPARE(batch.out, lines);
    QCOMPARE(batch.err, summary);
    QCOMPARE(batch.code, code);
    // Every file is where the batch put it, with its own content.
    QMap<QByteArray, QByteArray> expected = before;
    for (const QByteArray &path : lost)
        expected.remove(path);
    for (const QByteArray &move : after) {
        const QByteArrayList paths = move.split('>');
        expected.insert(paths.at(1), expected.take(paths.at(0)));
    }
    QCOMPARE(snapshot(m_tree->root()), expected);
    // The settings are the window's: a rename from the command line writes none.
    QVERIFY(!QFileInfo::exists(m_state + u"/config"_s));
    if (after.isEmpty())
        return;
    QCOMPARE(journalFiles().size(), 1);

    // The journal takes every file back, but for the one replaced for good.
    const Run undo = run({"--undo"});
    QCOMPARE(undo.code, lost.isEmpty() ? 0 : 1);
    expected = before;
    for (const QByteArray &path : lost)
        expected.remove(path);
    QCOMPARE(snapshot(m_tree->root()), expected);
}

void tst_RenameCommand::endsWithoutRenaming_data()
{
    QTest::addColumn<QByteArrayList>("arguments"); // "%1" is the tree's root
    QTest::addColumn<QByteArray>("journal"); // "file": the journal's place is a file;
                                             // "open": a folder others can write to
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("told"); // a line on the standard error

    const auto usage = [](const char *arguments, const QByteArray &told) {
        QTest::newRow(arguments) << QByteArray(arguments).split(' ') << QByteArray() << 2
                                 << "varnoke: " + told + '\n';
    };
    usage("--rename", "--rename needs a value");
    usage("--rename= %1/p", "You haven't specified a new name for the files.");
    usage("--rename X", "no file or folder is named");
    usage("--rename X --", "no file or folder is named");
    usage("--rename X %1/p --next", "--next needs a value");
    usage("--rename X --next 1.5 %1/p",
          "--next takes a whole number from -2147483648 to 2147483647, not \"1.5\"");
    usage("--rename X --next=2147483648 %1/p",
          "--next takes a whole number from -2147483648 to 2147483647, not \"2147483648\"");
    usage("--rename X --increment 0x10 %1/p",
          "--increment takes a whole number from -2147483648 to 2147483647, not \"0x10\"");
    usage("--rename X --digits 256 %1/p",
          "--digits takes a whole number from 0 to 255, not \"256\"");
    usage("--rename X --digits=-1 %1/p", "--digits takes a whole number from 0 to 255, not \"-1\"");
    usage("--rename X --policy newest %1/p",
          "--policy takes overwrite, next or highest, not \"newest\"");
    usage("--rename X --move-to= %1/p", "--move-to needs a folder");
    usage("--rename X --dry-run=yes %1/p", "--dry-run takes no value");
    // A mistyped option is never taken for a file: the batch would run for real.
    usage("--rename X %1/p --dry-rum", "unknown option --dry-rum");
    usage("--rename X -n %1/p", "unknown option -n");

    QTest::newRow("a name of blanks alone")
        << QByteArrayList{"--rename", "  ", "%1/p"} << QByteArray() << 2
        << QByteArray("varnoke: You haven't specified a new name for the files.\n");
    QTest::newRow("a first item that does not exist")
        << QByteArrayList{"--rename", "X", "%1/gone", "%1/p/a.jpg"} << QByteArray() << 1
        << QByteArray("varnoke: %1/gone: no such file or folder\n");
    QTest::newRow("a journal that cannot be written")
        << QByteArrayList{"--rename", "X", "%1/p"} << QByteArray("file") << 1
        << QByteArray("varnoke: nothing renamed: the journal in %2 cannot record the batch");
    QTest::newRow("a journal others can write to")
        << QByteArrayList{"--rename", "X", "%1/p"} << QByteArray("open") << 1
        << QByteArray("varnoke: nothing renamed: the journal in %2 cannot record the batch");
}

void tst_RenameCommand::endsWithoutRenaming()
{
    QFETCH(QByteArrayList, arguments);
    QFETCH(QByteArray, journal);
    QFETCH(int, code);
    QFETCH(QByteArray, told);

    makeTree({"p/a.jpg", "p/b.jpg"});
    const QMap<QByteArray, QByteArray> before = snapshot(m_tree->root());
    const QString journalFolder = m_state + u"/varnoke"_s;
    if (journal == "file") {
        QVERIFY(QDir().mkpath(m_state));
        QFile place(journalFolder);
        QVERIFY(place.open(QIODevice::WriteOnly));
    } else if (journal == "open") {
        QVERIFY(QDir().mkpath(journalFolder));
        QVERIFY(::chmod(QFile::encodeName(journalFolder).constData(), 0777) == 0);
    }

    const Run result = run(arguments);
    QCOMPARE(result.code, code);
    QVERIFY2(result.out.isEmpty(), result.out.constData());
    told.replace("%1", QFile::encodeName(m_tree->root()));
    told.replace("%2", QFile::encodeName(journalFolder));
    QVERIFY2(result.err.contains(told), result.err.constData());
    // A usage error ends with the synopsis.
    QCOMPARE(result.err.contains("\nUsage: varnoke --rename NAME "), code == 2);
    QCOMPARE(snapshot(m_tree->root()), before);
    QCOMPARE(journalFiles(), QStringList());
}

void tst_RenameCommand::readerThatGoesAwayDoesNotStopTheBatch()
{
    // More lines than a pipe holds, so that the program writes to a pipe no one reads any more
    // while files are still to go.
    constexpr int kFiles = 20000;
    QByteArrayList entries;
    for (int i = 0; i < kFiles; ++i)
        entries << "p/IMG_" + QByteArray::number(i).rightJustified(5, '0') + ".JPG";
    makeTree(entries);

    // Its standard output is a pipe whose reading end is closed at once, as "| head -1" closes
    // it after the first line.
    int ends[2] = {-1, -1};
    QCOMPARE(::pipe(ends), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    posix_spawn_file_actions_addclose(&actions, ends[1]);
    QByteArrayList argv{VARNOKE_EXECUTABLE, "--rename", "X",
                        QFile::encodeName(m_tree->path(u"p"_s))};
    QByteArrayList variables;
    for (const QString &entry : environment().toStringList())
        variables.append(QFile::encodeName(entry));
    std::vector<char *> argp;
    for (QByteArray &argument : argv)
        argp.push_back(argument.data());
    argp.push_back(nullptr);
    std::vector<char *> envp;
    for (QByteArray &entry : variables)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    // The writer is killed by SIGPIPE unless it sees to it itself, whatever this process does.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &pipeSignal);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int spawned
        = ::posix_spawn(&pid, argp[0], &actions, &attributes, argp.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[0]);
    ::close(ends[1]);
    QCOMPARE(spawned, 0);
    int status = 0;
    QCOMPARE(::waitpid(pid, &status, 0), pid);

    QVERIFY2(WIFEXITED(status), "the program ended by a signal");
    QCOMPARE(WEXITSTATUS(status), 0);
    const QDir folder(m_tree->path(u"p"_s));
    QCOMPARE(folder.entryList({u"IMG_*"_s}, QDir::Files).size(), 0);
    QCOMPARE(folder.entryList({u"X*"_s}, QDir::Files).size(), kFiles);
}

QTEST_GUILESS_MAIN(tst_RenameCommand)
#include "tst_renamecommand.moc"
