#include "batch/batchrunner.h"
#include "journal/batchjournal.h"
#include "journal/undobatch.h"
#include "journal/undocommand.h"
#include "mainwindow/frmrename.h"
#include "mainwindow/storedsettings.h"
#include "mainwindow/undosummary.h"
#include "platform/files/fileops.h"
#include "platform/files/syscalls.h"
#include "platform/forms/combobox.h"
#include "platform/forms/filelistbox.h"
#include "platform/forms/foldertreeview.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/msgboxrecorder.h"
#include "platform/forms/textbox.h"
#include "rename/renameengine.h"
#include "support/mountedfs.h"
#include "support/testhive.h"
#include "support/testtree.h"
#include "support/windowcontrols.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryFile>
#include <QTest>
#include <QTextStream>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace platform;

#ifndef VARNOKE_EXECUTABLE
#error "VARNOKE_EXECUTABLE names the program under test"
#endif
#ifndef VARNOKE_DRIVER
#error "VARNOKE_DRIVER names the program that drives the real window"
#endif

namespace {

// What the process writes to its standard error while the object lives.
class CapturedStderr
{
public:
    CapturedStderr()
    {
        if (!m_file.open())
            return;
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        ::dup2(m_file.handle(), STDERR_FILENO);
    }
    ~CapturedStderr() { restore(); }
    CapturedStderr(const CapturedStderr &) = delete;
    CapturedStderr &operator=(const CapturedStderr &) = delete;

    QString text()
    {
        restore();
        m_file.seek(0);
        return QString::fromLocal8Bit(m_file.readAll());
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }

    QTemporaryFile m_file;
    int m_saved = -1;
};

} // namespace

// The journal seen from the window and from the real program: Undo Last Batch takes batches
// back one after another, a batch that never ended is offered for undo at the next start, and
// the program killed in the middle of a batch loses nothing: `varnoke --undo` gives back every
// name.
class tst_Undo : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void undoTakesBatchesBackOneAfterAnother();
    void undoKeyInAFieldUndoesTheBatch();
    void batchWithoutJournalAsksFirst_data();
    void batchWithoutJournalAsksFirst();
    void unrecordedUndoIsTold_data();
    void unrecordedUndoIsTold();
    void interruptedBatchIsOfferedAtStart_data();
    void interruptedBatchIsOfferedAtStart();
    void copyLeftByAKilledMoveIsSettled();
    void killedBatchLosesNothing_data();
    void killedBatchLosesNothing();
    void secondCopyOnTheSameFilesReplacesNoneOfThem();
    void cancelledUndoSaysWhatWasNotTried();

private:
    void startWindow();
    // A batch runs on from the event loop once it has taken a moment (a loaded machine's syncs).
    void waitForTheBatch();
    // Every file in the folder with what it holds (each holds its first name).
    QMap<QString, QString> contents(const QString &folder) const;
    void createFiles(const QString &folder, const QStringList &names);

    std::unique_ptr<TestHive> m_hive;
    std::unique_ptr<TestTree> m_tree;
    std::unique_ptr<MsgBoxRecorder> m_boxes;
    std::unique_ptr<frmRename> m_window;
};

void tst_Undo::initTestCase()
{
    stored::nameTheProgram();
}

void tst_Undo::init()
{
    m_hive = std::make_unique<TestHive>();
    m_tree = std::make_unique<TestTree>();
    m_boxes = std::make_unique<MsgBoxRecorder>();
    // A journal of the test's own.
    qputenv("XDG_STATE_HOME", QFile::encodeName(m_tree->path(u"state"_s)));
}

void tst_Undo::cleanup()
{
    m_window.reset();
    m_boxes.reset();
    m_tree.reset();
    m_hive.reset();
}

void tst_Undo::startWindow()
{
    m_window = std::make_unique<frmRename>();
    QVERIFY(m_window->Form_Load());
    m_window->show();
}

void tst_Undo::waitForTheBatch()
{
    QTRY_VERIFY_WITH_TIMEOUT(!m_window || !m_window->runner().isRunning(), 30000);
}

void tst_Undo::createFiles(const QString &folder, const QStringList &names)
{
    QVERIFY(QDir().mkpath(m_tree->path(folder)));
    for (const QString &name : names) {
        QFile file(m_tree->path(folder + u'/' + name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(name.toUtf8());
    }
}

QMap<QString, QString> tst_Undo::contents(const QString &folder) const
{
    QMap<QString, QString> found;
    const QDir dir(m_tree->path(folder));
    for (const QString &name : dir.entryList(QDir::Files)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            found.insert(name, QString::fromUtf8(file.readAll()));
    }
    return found;
}

void tst_Undo::undoTakesBatchesBackOneAfterAnother()
{
    createFiles(u"f"_s, {u"a.jpg"_s, u"b.jpg"_s, u"c.jpg"_s});
    const QMap<QString, QString> before = contents(u"f"_s);
    startWindow();
    QVERIFY(!mnuFileUndo(*m_window)->isEnabled());
    FolderTreeview1(*m_window)->setSelectedPath(m_tree->path(u"f"_s));
    const auto batch = [this](const QString &name) {
        filFiles(*m_window)->selectItems({0, 1, 2});
        cmbStub(*m_window)->setText(name);
        cmdRename(*m_window)->click();
        waitForTheBatch();
    };
    batch(u"Holiday"_s);
    const QMap<QString, QString> afterFirst = contents(u"f"_s);
    QCOMPARE(afterFirst.keys(),
             (QStringList{u"Holiday001.jpg"_s, u"Holiday002.jpg"_s, u"Holiday003.jpg"_s}));
    batch(u"Trip"_s);
    QCOMPARE(contents(u"f"_s).keys(),
             (QStringList{u"Trip001.jpg"_s, u"Trip002.jpg"_s, u"Trip003.jpg"_s}));
    QVERIFY(mnuFileUndo(*m_window)->isEnabled());

    mnuFileUndo(*m_window)->trigger();
    QCOMPARE(contents(u"f"_s), afterFirst);
    QCOMPARE(lblStatus(*m_window)->text(), u"Undone: 3 files restored"_s);
    QCOMPARE(filFiles(*m_window)->items(), afterFirst.keys());
    mnuFileUndo(*m_window)->trigger();
    QCOMPARE(contents(u"f"_s), before);
    QVERIFY(!mnuFileUndo(*m_window)->isEnabled());

    // Also after a restart: a batch, the window closed, a new one undoes it.
    batch(u"Again"_s);
    m_window->close();
    startWindow();
    QVERIFY(mnuFileUndo(*m_window)->isEnabled());
    mnuFileUndo(*m_window)->trigger();
    QCOMPARE(contents(u"f"_s), before);
    QVERIFY(m_boxes->boxes().isEmpty());
}

void tst_Undo::undoKeyInAFieldUndoesTheBatch()
{
    createFiles(u"f"_s, {u"a.jpg"_s, u"b.jpg"_s});
    const QMap<QString, QString> before = contents(u"f"_s);
    startWindow();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    FolderTreeview1(*m_window)->setSelectedPath(m_tree->path(u"f"_s));
    QLineEdit *name = cmbStub(*m_window)->lineEdit();
    QLineEdit *next = txtNext(*m_window);
    // As a user does it: the files chosen, a name typed in its field, Enter.
    const auto batch = [&](const QString &stub) {
        filFiles(*m_window)->selectItems({0, 1});
        name->setFocus();
        name->clear();
        QTest::keyClicks(name, stub);
        QTest::keyClick(name, Qt::Key_Return);
        QTRY_VERIFY(contents(u"f"_s).firstKey().startsWith(stub));
    };
    const auto undoKey = [](QLineEdit *field) {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    };
    batch(u"Holiday"_s);
    const QMap<QString, QString> afterFirst = contents(u"f"_s);
    batch(u"Trip"_s);

    // Right after a batch, and right after its undo, the key undoes a batch.
    undoKey(name);
    QTRY_COMPARE(contents(u"f"_s), afterFirst);
    QCOMPARE(name->text(), u"Trip"_s);
    undoKey(next);
    QTRY_COMPARE(contents(u"f"_s), before);

    // A field edited since the batch undoes its own typing; one not edited undoes the batch.
    batch(u"Again"_s);
    const QMap<QString, QString> afterAgain = contents(u"f"_s);
    QTest::keyClicks(name, u"s"_s);
    QCOMPARE(name->text(), u"Agains"_s);
    undoKey(name);
    QVERIFY(name->text() != u"Agains"_s);
    QCOMPARE(contents(u"f"_s), afterAgain);
    undoKey(next);
    QTRY_COMPARE(contents(u"f"_s), before);
    QVERIFY(m_boxes->boxes().isEmpty());
}

void tst_Undo::batchWithoutJournalAsksFirst_data()
{
    QTest::addColumn<int>("answer"); // 0: the box's default
    QTest::addColumn<bool>("commandLine");
    QTest::newRow("the default cancels and touches nothing") << 0 << false;
    QTest::newRow("cancel keeps a command-line window open") << int(vbCancel) << true;
    QTest::newRow("OK renames without undo") << int(vbOK) << false;
    QTest::newRow("OK in a command-line run renames, tells on stderr and closes")
        << int(vbOK) << true;
}

void tst_Undo::batchWithoutJournalAsksFirst()
{
    QFETCH(int, answer);
    QFETCH(bool, commandLine);
    // The journal's folder would be below a regular file: it cannot be made, for root either.
    m_tree->createFile(u"state"_s, "not a folder");
    createFiles(u"f"_s, {u"a.jpg"_s, u"b.jpg"_s});
    const QMap<QString, QString> before = contents(u"f"_s);
    // What the journal answers, as the box is to tell it.
    const QString reason
        = BatchJournal().begin(journalPlan(m_tree->path(u"f"_s), before.keys(), {})).message();
    QVERIFY(!reason.isEmpty());
    startWindow();
    FolderTreeview1(*m_window)->setSelectedPath(m_tree->path(u"f"_s));
    filFiles(*m_window)->selectItems({0, 1});
    cmbStub(*m_window)->setText(u"Holiday"_s);
    m_window->showPlan();
    const QString statusBefore = lblStatus(*m_window)->text();
    m_window->mbCommandLine = commandLine;

    QList<MsgBoxRecorder::Box> boxes;
    QMap<QString, QString> whenAsked;
    const MsgBoxHandler previous
        = setMsgBoxHandler([&](const QString &prompt, int buttons, const QString &title) {
              boxes.append({prompt, buttons, title});
              whenAsked = contents(u"f"_s);
              return answer == 0 ? msgBoxDefaultAnswer(buttons) : answer;
          });
    CapturedStderr err;
    cmdRename(*m_window)->click();
    waitForTheBatch();
    const QString printed = err.text();
    setMsgBoxHandler(previous);

    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].title, u"Rename without undo?"_s);
    QCOMPARE(boxes[0].buttons, vbOKCancel | vbExclamation | vbDefaultButton2);
    QCOMPARE(boxes[0].prompt,
             u"The journal in %1/varnoke could not be written: %2.\n\nRenamed now, the files "
             u"cannot be put back with Undo afterwards. OK renames them without undo; Cancel "
             u"leaves every file as it is."_s.arg(m_tree->path(u"state"_s), reason));
    QCOMPARE(whenAsked, before);
    QVERIFY(!mnuFileUndo(*m_window)->isEnabled());
    if (answer != vbOK) {
        QCOMPARE(contents(u"f"_s), before);
        QVERIFY(m_window->isVisible());
        QCOMPARE(lblStatus(*m_window)->text(), statusBefore);
        QCOMPARE(printed, QString());
        // The window is as it was: asked again, it asks again.
        m_window->mbCommandLine = false;
        m_boxes->queueAnswer(vbCancel);
        cmdRename(*m_window)->click();
        waitForTheBatch();
        QCOMPARE(m_boxes->boxes().size(), 1);
        return;
    }
    QCOMPARE(contents(u"f"_s).keys(), (QStringList{u"Holiday001.jpg"_s, u"Holiday002.jpg"_s}));
    const QString line
        = u"2 renamed - no undo for it: the journal could not be written (%1)"_s.arg(reason);
    QCOMPARE(lblStatus(*m_window)->text(), line);
    QCOMPARE(m_window->isVisible(), !commandLine);
    QCOMPARE(printed, commandLine ? u"varnoke: "_s + line + u'\n' : QString());
}

void tst_Undo::unrecordedUndoIsTold_data()
{
    QTest::addColumn<bool>("command");
    QTest::addColumn<bool>("blocked"); // a file cannot go back: its old name is taken
    QTest::newRow("in the window, all back: the next undo takes the batch before")
        << false << false;
    QTest::newRow("by --undo, all back: the next undo takes the batch before") << true << false;
    QTest::newRow("in the window, one left: the next undo tries the batch again") << false << true;
    QTest::newRow("by --undo, one left: the next undo tries the batch again") << true << true;
}

void tst_Undo::unrecordedUndoIsTold()
{
    QFETCH(bool, command);
    QFETCH(bool, blocked);
    createFiles(u"f"_s, {u"a.jpg"_s, u"b.jpg"_s});
    const QMap<QString, QString> before = contents(u"f"_s);
    startWindow();
    FolderTreeview1(*m_window)->setSelectedPath(m_tree->path(u"f"_s));
    const auto batch = [this](const QString &name) {
        filFiles(*m_window)->selectItems({0, 1});
        cmbStub(*m_window)->setText(name);
        cmdRename(*m_window)->click();
        waitForTheBatch();
    };
    batch(u"Holiday"_s);
    QMap<QString, QString> afterFirst = contents(u"f"_s);
    batch(u"Trip"_s);
    const std::optional<JournalBatch> newest = BatchJournal().newestToUndo();
    QVERIFY(newest);
    if (blocked) {
        createFiles(u"f"_s, {u"Holiday002.jpg"_s});
        afterFirst.insert(u"Holiday002.jpg"_s, u"Holiday002.jpg"_s);
        afterFirst.insert(u"Trip002.jpg"_s, u"b.jpg"_s);
    }

    // The undo, and the one after it. The disk is full when the first is to be marked: the
    // files go back, the mark does not.
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    const auto undo = [&] {
        out.clear();
        err.clear();
        if (command)
            return runUndoCommand(outStream, errStream, BatchJournal::defaultDirectory());
        mnuFileUndo(*m_window)->trigger();
        return -1;
    };
    sys::faults::arm(sys::SysCall::Write, 1, ENOSPC, true);
    const int status = undo();
    sys::faults::disarm();

    QCOMPARE(contents(u"f"_s), afterFirst);
    const QString reason = u"No space left on device"_s;
    const QString passes = u"; its files are all back, so the next %1 passes over this batch"_s;
    const QString again = u": the next %1 will try this batch again"_s;
    if (command) {
        QCOMPARE(status, 4);
        QVERIFY2(out.contains(blocked ? u": 1 file restored, 1 could not be."_s
                                      : u": 2 files restored."_s),
                 qPrintable(out));
        QVERIFY2(err.endsWith(u"The undo could not be recorded in the journal (%1)"_s.arg(reason)
                              + (blocked ? again : passes).arg(u"--undo"_s) + u".\n"_s),
                 qPrintable(err));
    } else {
        QCOMPARE(
            lblStatus(*m_window)->text(),
            (blocked ? u"Undone: 1 file restored, 1 not restored"_s : u"Undone: 2 files restored"_s)
                + u" - the undo could not be recorded (%1)"_s.arg(reason)
                + (blocked ? again : passes).arg(u"undo"_s));
        QVERIFY(mnuFileUndo(*m_window)->isEnabled());
    }
    // As told: the journal still lists the batch as not undone.
    QCOMPARE(BatchJournal().newestToUndo()->path, newest->path);

    const int next = undo();
    if (blocked) {
        // The same batch again: what went back is back, what could not still cannot.
        QCOMPARE(contents(u"f"_s), afterFirst);
        if (command)
            QCOMPARE(next, 1);
        else
            QCOMPARE(lblStatus(*m_window)->text(), u"Undone: 0 files restored, 1 not restored"_s);
    } else {
        QCOMPARE(contents(u"f"_s), before);
        if (command)
            QCOMPARE(next, 0);
        else
            QCOMPARE(lblStatus(*m_window)->text(), u"Undone: 2 files restored"_s);
        // Both are done with now.
        QVERIFY(!BatchJournal().newestToUndo());
    }
}

void tst_Undo::interruptedBatchIsOfferedAtStart_data()
{
    QTest::addColumn<bool>("undo");
    QTest::newRow("undone") << true;
    QTest::newRow("kept") << false;
}

void tst_Undo::interruptedBatchIsOfferedAtStart()
{
    QFETCH(bool, undo);
    const QStringList names{u"a.jpg"_s, u"b.jpg"_s, u"c.jpg"_s, u"d.jpg"_s};
    createFiles(u"f"_s, names);
    const QString folder = m_tree->path(u"f"_s);
    {
        // A batch killed after two files, the second of which it had not recorded yet.
        BatchJournal journal;
        QVERIFY(journal.begin(journalPlan(folder, names, {})).ok());
        QVERIFY(MoveFileA(folder + u"/a.jpg"_s, folder + u"/X001.jpg"_s));
        journal.stepDone(0, folder, u"X001.jpg"_s);
        QVERIFY(MoveFileA(folder + u"/b.jpg"_s, folder + u"/X002.jpg"_s));
    }
    const QMap<QString, QString> interrupted = contents(u"f"_s);

    m_boxes->queueAnswer(undo ? vbYes : vbNo);
    startWindow();
    QCOMPARE(m_boxes->boxes().size(), 1);
    QCOMPARE(m_boxes->boxes().constFirst().prompt,
             u"The last rename was interrupted after 2 of 4 files.\n\nUndo the files renamed so "
             u"far? No keeps them as they are."_s);
    if (undo) {
        QCOMPARE(contents(u"f"_s).keys(), names);
        for (const QString &name : names)
            QCOMPARE(contents(u"f"_s).value(name), name);
    } else {
        QCOMPARE(contents(u"f"_s), interrupted);
    }
    // Asked once: the choice is recorded.
    m_window.reset();
    m_boxes->clear();
    startWindow();
    QVERIFY(m_boxes->boxes().isEmpty());
}

void tst_Undo::copyLeftByAKilledMoveIsSettled()
{
    // A move to another file system copies: killed after the copy got its new name and before
    // its record, the copy's identity is unknown. Where the original is still there and the copy
    // holds the same bytes, the copy goes; where the original is gone, the copy is the file and
    // goes back.
    MountedFileSystem other = MountedFileSystem::tmpfs();
    if (other.root().isEmpty())
        QSKIP(qPrintable(other.skipReason()));
    const QStringList names{u"a.jpg"_s, u"b.jpg"_s};
    createFiles(u"f"_s, names);
    const QString folder = m_tree->path(u"f"_s);
    {
        BatchJournal journal;
        const QList<JournalStep> planned = journalPlan(folder, names, {});
        QList<JournalStep> plan = planned;
        plan[0].toFolder = plan[1].toFolder = other.root();
        plan[0].toName = u"X001.jpg"_s;
        plan[1].toName = u"X002.jpg"_s;
        QVERIFY(journal.begin(plan).ok());
        // Copied as the move copies, with the modification time.
        const auto copy = [](const QString &from, const QString &to) {
            struct stat st = {};
            if (!QFile::copy(from, to) || ::stat(QFile::encodeName(from).constData(), &st) != 0)
                return false;
            const timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
            return ::utimensat(AT_FDCWD, QFile::encodeName(to).constData(), times, 0) == 0;
        };
        QVERIFY(copy(folder + u"/a.jpg"_s, other.root() + u"/X001.jpg"_s));
        QVERIFY(copy(folder + u"/b.jpg"_s, other.root() + u"/X002.jpg"_s));
        QVERIFY(QFile::remove(folder + u"/b.jpg"_s));
    }
    BatchJournal journal;
    const std::optional<JournalBatch> batch = journal.interruptedBatch();
    QVERIFY(batch);
    const UndoReport report = undoBatch(journal, *batch);
    QVERIFY(report.complete());
    QCOMPARE(contents(u"f"_s),
             (QMap<QString, QString>{{u"a.jpg"_s, u"a.jpg"_s}, {u"b.jpg"_s, u"b.jpg"_s}}));
    QVERIFY(QDir(other.root()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

void tst_Undo::killedBatchLosesNothing_data()
{
    QTest::addColumn<QString>("target"); // "", "folder" or "other file system"
    QTest::addColumn<int>("files");
    QTest::newRow("renamed in their folder") << QString() << 10000;
    // More files than the plan is played through for: the undo finds the unrecorded ones by
    // their identity in the folder they went to.
    QTest::newRow("moved to another folder, too many to plan names for") << u"folder"_s << 12000;
    QTest::newRow("moved to another file system") << u"other file system"_s << 10000;
}

void tst_Undo::killedBatchLosesNothing()
{
    QFETCH(QString, target);
    QFETCH(int, files);
    const bool moving = !target.isEmpty();
    // The real window renames a folder of thousands of files and its process is killed at a
    // random point of the batch; `varnoke --undo` then gives every file back its name. A fixed seed
    // per run, printed on failure.
    const int kFiles = files;
    constexpr int kRuns = 6;
    QStringList names;
    for (int i = 0; i < kFiles; ++i)
        names << u"IMG_%1.JPG"_s.arg(i, 5, 10, QChar(u'0'));
    // The move goes to a tmpfs of the test's own, so each file is copied and its original
    // removed.
    std::optional<MountedFileSystem> other;
    QString targetFolder;
    if (target == u"other file system"_s) {
        other.emplace(MountedFileSystem::tmpfs("size=96m"));
        if (other->root().isEmpty())
            QSKIP(qPrintable(other->skipReason()));
        targetFolder = other->root();
    } else if (moving) {
        targetFolder = m_tree->path(u"target"_s);
        QVERIFY(QDir().mkpath(targetFolder));
    }
    QVERIFY(stored::put(u"Move"_s, moving ? u"1"_s : u"0"_s));
    QVERIFY(stored::put(u"Dir"_s, targetFolder));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_STATE_HOME"_s, m_tree->path(u"state"_s));
    // The program reads the settings stored above.
    environment.insert(u"XDG_CONFIG_HOME"_s, m_hive->root() + u"/config"_s);
    environment.insert(u"XDG_CONFIG_DIRS"_s, m_hive->root() + u"/xdg"_s);
    int cutShort = 0;
    for (int run = 0; run < kRuns; ++run) {
        const quint32 seed = 20261225u + quint32(run);
        QRandomGenerator random(seed);
        const QString folder = u"kill%1"_s.arg(run);
        createFiles(folder, names);
        QProcess program;
        program.setProcessEnvironment(environment);
        const auto batchFiles = [this] {
            return QDir(m_tree->path(u"state/varnoke"_s))
                .entryList({u"batch-*.journal"_s}, QDir::Files)
                .size();
        };
        const qsizetype earlier = batchFiles();
        // The window opened on the folder, the name typed and Enter pressed.
        program.start(QStringLiteral(VARNOKE_DRIVER),
                      {u"rename"_s, u"Killed"_s, m_tree->path(folder)});
        QVERIFY(program.waitForStarted());
        // Killed once the batch is under way (its plan is in the journal and its first file has
        // its new name), a little later.
        const QString first = (moving ? targetFolder : m_tree->path(folder)) + u"/Killed001.JPG"_s;
        QTRY_VERIFY_WITH_TIMEOUT(batchFiles() > earlier && QFile::exists(first), 60000);
        QTest::qSleep(int(random.bounded(0, 120)));
        ::kill(pid_t(program.processId()), SIGKILL);
        QVERIFY(program.waitForFinished());
        const QByteArray where = QByteArray("seed ") + QByteArray::number(seed);

        // Nothing lost, nothing doubled, whatever the point.
        QMap<QString, QString> now = contents(folder);
        if (moving) {
            const QDir into(targetFolder);
            for (const QString &name : into.entryList(QDir::Files)) {
                QFile file(into.filePath(name));
                if (file.open(QIODevice::ReadOnly))
                    now.insert(u"moved/"_s + name, QString::fromUtf8(file.readAll()));
            }
        }
        const qsizetype renamed
            = std::count_if(now.keyBegin(), now.keyEnd(), [](const QString &name) {
                  return name.startsWith(u"Killed"_s) || name.startsWith(u"moved/"_s);
              });
        // The interrupted batch is what the next start offers to undo.
        if (renamed < kFiles)
            QVERIFY2(BatchJournal().interruptedBatch().has_value(), where.constData());
        qInfo("run %d (seed %u): killed after %lld of %d files", run, seed, qlonglong(renamed),
              kFiles);
        if (renamed > 0 && renamed < kFiles)
            ++cutShort;
        // A move to another file system killed between publishing its copy and removing the
        // original leaves that one file twice, the same bytes under both names.
        QVERIFY2(now.size() == kFiles || (moving && now.size() == kFiles + 1), where.constData());
        QStringList held = now.values();
        held.sort();
        held.erase(std::unique(held.begin(), held.end()), held.end());
        QVERIFY2(held == names, where.constData());

        QProcess undo;
        undo.setProcessEnvironment(environment);
        undo.start(QStringLiteral(VARNOKE_EXECUTABLE), {u"--undo"_s});
        QVERIFY(undo.waitForFinished(60000));
        QVERIFY2(undo.exitCode() == 0 || undo.exitCode() == 2,
                 QByteArray(where + ": " + undo.readAllStandardError()).constData());
        now = contents(folder);
        QVERIFY2(now.keys() == names, where.constData());
        for (auto it = now.cbegin(); it != now.cend(); ++it)
            QVERIFY2(it.key() == it.value(), where.constData());
        QVERIFY2(QDir(m_tree->path(folder)).entryList(QDir::Hidden | QDir::Files).size() == kFiles,
                 where.constData()); // no temporary name left
        if (moving)
            QVERIFY2(QDir(targetFolder).entryList(QDir::Hidden | QDir::Files).isEmpty(),
                     where.constData());
        QVERIFY(QDir(m_tree->path(folder)).removeRecursively());
    }
    // The kills fell inside batches, not all before or after them.
    QVERIFY(cutShort > 0);
}

void tst_Undo::secondCopyOnTheSameFilesReplacesNoneOfThem()
{
    // Two copies of the real window rename every file of one folder to the same new name under
    // "Overwrite existing", the second started once the first is under way, so that it finds
    // some files renamed already and sees more renamed while it runs. Every file is one of both
    // batches, under one name or another: neither copy replaces any. Each file holds its first
    // name, so every content is counted wherever it went.
    constexpr int kFiles = 20000;
    QStringList names;
    for (int i = 0; i < kFiles; ++i)
        names << u"IMG_%1.JPG"_s.arg(i, 5, 10, QChar(u'0'));
    createFiles(u"f"_s, names);
    QVERIFY(stored::put(u"Duplicate"_s, u"0"_s));
    QVERIFY(stored::put(u"Move"_s, u"0"_s));

    const auto start = [&](QProcess &program, const QString &state) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"XDG_STATE_HOME"_s, m_tree->path(state));
        environment.insert(u"XDG_CONFIG_HOME"_s, m_hive->root() + u"/config"_s);
        environment.insert(u"XDG_CONFIG_DIRS"_s, m_hive->root() + u"/xdg"_s);
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(VARNOKE_DRIVER),
                      {u"rename"_s, u"Same"_s, m_tree->path(u"f"_s)});
    };
    QProcess first, second;
    start(first, u"first"_s);
    QVERIFY(first.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_tree->path(u"f/Same001.JPG"_s)), 60000);
    start(second, u"second"_s);
    QVERIFY(second.waitForStarted());
    QVERIFY(first.waitForFinished(120000));
    QVERIFY(second.waitForFinished(120000));

    const QMap<QString, QString> now = contents(u"f"_s);
    QStringList held = now.values();
    held.sort();
    qInfo("%lld of %d files remain", qlonglong(now.size()), kFiles);
    QCOMPARE(held, names);
}

// The status line of an undo stopped part way says how many files it left, in the words of a
// rename batch's cancel, and its details say first that the next undo goes on with them.
void tst_Undo::cancelledUndoSaysWhatWasNotTried()
{
    UndoReport report;
    report.restored = 1;
    report.untried = 299;
    const UndoSummary summary = undoSummary(report, JournalBatch{}, platform::FileResult());
    QCOMPARE(summary.line, u"Undone: 1 file restored - cancelled, 299 left as they were"_s);
    QCOMPARE(summary.details,
             u"Cancelled: 299 files were not tried and stay where the rename put them; the next "
             "undo takes this batch again"_s);
    report.untried = 0;
    QCOMPARE(undoSummary(report, JournalBatch{}, platform::FileResult()).line,
             u"Undone: 1 file restored"_s);
}

QTEST_MAIN(tst_Undo)
#include "tst_undo.moc"
