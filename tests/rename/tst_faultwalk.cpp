#include "journal/batchjournal.h"
#include "journal/undobatch.h"
#include "platform/files/directoryindex.h"
#include "platform/files/pathname.h"
#include "platform/files/syscalls.h"
#include "rename/renameengine.h"
#include "support/faulterrors.h"
#include "support/mountedfs.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <sys/xattr.h>

using namespace Qt::StringLiterals;
using namespace platform;
using platform::sys::SysCall;
namespace faults = platform::sys::faults;

namespace {

enum class Operation { InFolder, IntoFolder, AcrossFileSystems };

// One run's folders and files: three files of the batch (one of them under a name the series
// reaches), a file of the folder outside the batch, and a file outside the batch in the target
// folder under a name the series reaches too. Each file holds a text of its own, so that it can
// be found by what it holds wherever it went.
struct Fixture
{
    QString source;
    QString target; // the source folder for a rename in place
    QString journal;
    QStringList batch{u"a.jpg"_s, u"b.jpg"_s, u"x002.jpg"_s};
    QString outside; // the path of the file in the way
    QMap<QString, QByteArray> files; // path -> content, before the batch
};

struct Run
{
    bool journaled = false;
    QList<RenameOutcome> outcomes;
};

// A file replaced by a move to another file system keeps a hidden second name until the source
// is gone; where the removal of that name fails once everything else is done, it is left for a
// later run to clear as the leftover of a process that has ended.
bool isSweptLeftover(const QString &path)
{
    static const QRegularExpression leftover(u"/\\.varnoke-move-[0-9]+-[0-9]+\\.tmp$"_s);
    return leftover.match(path).hasMatch();
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Every entry under the folders, hidden ones included: files with what they hold, anything else
// marked as such.
QMap<QString, QByteArray> listing(const QStringList &folders)
{
    QMap<QString, QByteArray> found;
    for (const QString &folder : folders) {
        QDirIterator it(folder,
                        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QFileInfo info = it.fileInfo();
            if (info.isDir() && !info.isSymLink())
                continue;
            QFile file(path);
            found.insert(path,
                         info.isFile() && !info.isSymLink() && file.open(QIODevice::ReadOnly)
                             ? file.readAll()
                             : QByteArray("<not a file>"));
        }
    }
    return found;
}

} // namespace

// Every file-system call a batch makes, failed in turn with each error that call can return: a
// rename in place, a move into another folder and a move to another file system, under each
// duplicate policy, with the journal recording. After every run each file is there exactly once,
// under its old name or the one its outcome gives, nothing else changed or was left behind, and
// the journal tells where each file is: its undo brings back every file but the one "Overwrite
// existing" replaced.
class tst_FaultWalk : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void batchLosesNothing_data();
    void batchLosesNothing();

private:
    Fixture makeFixture(Operation operation);
    static Run drive(const Fixture &fixture, const RenameSettings &options);
    static QStringList check(const Fixture &fixture, const Run &run);

    std::optional<MountedFileSystem> m_main;
    std::optional<MountedFileSystem> m_other;
    std::optional<QTemporaryDir> m_temporary;
    QString m_base;
    int m_runs = 0;
};

void tst_FaultWalk::initTestCase()
{
    // tmpfs where it can be had: the journal syncs at every batch, and the walk runs thousands.
    m_main.emplace(MountedFileSystem::tmpfs("size=16m"));
    if (m_main->isValid()) {
        m_base = m_main->root();
    } else {
        m_temporary.emplace(QDir("/dev/shm"_L1).exists()
                                ? u"/dev/shm/tst_faultwalk-XXXXXX"_s
                                : QDir::tempPath() + u"/tst_faultwalk-XXXXXX"_s);
        QVERIFY(m_temporary->isValid());
        m_base = m_temporary->path();
    }
    m_other.emplace(MountedFileSystem::tmpfs("size=16m"));
}

void tst_FaultWalk::cleanupTestCase()
{
    faults::disarm();
    m_other.reset();
    m_main.reset();
}

Fixture tst_FaultWalk::makeFixture(Operation operation)
{
    const QString run = m_base + u"/run-"_s + QString::number(++m_runs);
    Fixture fixture;
    fixture.source = run + u"/src"_s;
    fixture.journal = run + u"/state/varnoke"_s;
    switch (operation) {
    case Operation::InFolder:
        fixture.target = fixture.source;
        break;
    case Operation::IntoFolder:
        fixture.target = run + u"/dst"_s;
        break;
    case Operation::AcrossFileSystems:
        fixture.target = m_other->path(u"run-"_s + QString::number(m_runs));
        break;
    }
    QDir().mkpath(fixture.source);
    QDir().mkpath(fixture.target);
    for (const QString &name : std::as_const(fixture.batch) + QStringList{u"keep.txt"_s})
        fixture.files.insert(joinPath(fixture.source, name),
                             "the file first named " + name.toUtf8());
    fixture.outside = joinPath(fixture.target, u"x003.jpg"_s);
    fixture.files.insert(fixture.outside, "the file in the way");
    for (auto it = fixture.files.cbegin(); it != fixture.files.cend(); ++it)
        writeFile(it.key(), it.value());
    // An extended attribute for a copy to carry, where the file system keeps them.
    ::setxattr(QFile::encodeName(joinPath(fixture.source, u"a.jpg"_s)).constData(), "user.note",
               "kept", 4, 0);
    return fixture;
}

// The batch as the window runs it: the plan played through and written to the journal before
// the first file is touched, each file renamed and its step recorded, then the end.
Run tst_FaultWalk::drive(const Fixture &fixture, const RenameSettings &options)
{
    Run run;
    DirectoryIndex index;
    RenameEngine engine(index);
    BatchJournal journal(fixture.journal);
    engine.beginBatch(fixture.source, fixture.batch);
    const QList<RenameOutcome> planned
        = RenameEngine::plan(options, fixture.source, fixture.batch, 1);
    // A batch whose files cannot be looked at is not journaled (the window asks whether to
    // rename it without undo).
    FileResult unseen;
    const QList<JournalStep> plan = journalPlan(fixture.source, fixture.batch, planned, &unseen);
    run.journaled = unseen.ok() && journal.begin(plan).ok();
    qint32 number = 1;
    for (qsizetype i = 0; i < fixture.batch.size(); ++i) {
        run.outcomes.append(
            engine.renameFile(options, fixture.source, fixture.batch.at(i), number));
        if (run.journaled)
            journal.stepDone(i, run.outcomes.last());
    }
    if (run.journaled)
        journal.end(false);
    return run;
}

QStringList tst_FaultWalk::check(const Fixture &fixture, const Run &run)
{
    QStringList problems;
    QStringList roots{QFileInfo(fixture.source).absolutePath()};
    if (!fixture.target.startsWith(roots.first() + u'/'))
        roots << fixture.target;
    const auto filesOnly = [&](QMap<QString, QByteArray> found) {
        for (auto it = found.begin(); it != found.end();)
            it = it.key().startsWith(fixture.journal + u'/') ? found.erase(it) : std::next(it);
        return found;
    };
    const QMap<QString, QByteArray> after = filesOnly(listing(roots));

    // Where each file is now, and where its outcome says it is.
    QString replacedPath;
    for (const RenameOutcome &outcome : run.outcomes) {
        if (outcome.renamed() && !outcome.replaced.isEmpty())
            replacedPath = joinPath(outcome.folder, outcome.replaced);
    }
    QMap<QString, QByteArray> expected;
    for (auto it = fixture.files.cbegin(); it != fixture.files.cend(); ++it) {
        QString there = it.key();
        const qsizetype step = QFileInfo(there).absolutePath() == fixture.source
            ? fixture.batch.indexOf(QFileInfo(there).fileName())
            : -1;
        if (step >= 0 && run.outcomes.at(step).renamed())
            there = joinPath(run.outcomes.at(step).folder, run.outcomes.at(step).newName);
        else if (there == replacedPath)
            continue;
        expected.insert(there, it.value());
    }
    if (!replacedPath.isEmpty() && replacedPath != fixture.outside)
        problems << u"replaced %1, which is no file outside the batch"_s.arg(replacedPath);
    for (auto it = fixture.files.cbegin(); it != fixture.files.cend(); ++it) {
        const QStringList at = after.keys(it.value());
        if (it.key() == fixture.outside && replacedPath == fixture.outside
            && (at.isEmpty() || (at.size() == 1 && isSweptLeftover(at.first()))))
            continue;
        if (at.size() != 1 || expected.value(at.first()) != it.value())
            problems << u"%1 is at [%2]"_s.arg(it.key(), at.join(u", "_s));
    }
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (!fixture.files.values().contains(it.value()))
            problems << u"left behind: %1"_s.arg(it.key());
    }

    // The journal: batch files only, none for a batch that did not start, and an undo that
    // finds every file.
    static const QRegularExpression batchFile(u"^batch-[0-9]+\\.journal$"_s);
    for (const QString &name :
         QDir(fixture.journal).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (!batchFile.match(name).hasMatch())
            problems << u"left in the journal: %1"_s.arg(name);
    }
    BatchJournal reader(fixture.journal);
    const QList<JournalBatch> listed = reader.batches();
    if (!run.journaled) {
        if (!listed.isEmpty())
            problems << u"a batch that did not start is in the journal"_s;
        return problems;
    }
    const std::optional<JournalBatch> batch = reader.newestToUndo(listed);
    if (!batch)
        return problems << u"the batch is not in the journal"_s;
    for (const JournalRecord &record : batch->records) {
        const QString from = joinPath(fixture.source, fixture.batch.value(record.index));
        const QString to = joinPath(record.toFolder, record.toName);
        if (after.value(to) != fixture.files.value(from))
            problems << u"the journal has %1 at %2"_s.arg(from, to);
    }
    const UndoReport report = undoBatch(reader, *batch);
    for (const UndoItem &item : report.items) {
        if (!item.isBack() && item.result != UndoItem::Result::DeletedPermanently)
            problems << u"undo: "_s + describe(item);
    }
    QMap<QString, QByteArray> restored = fixture.files;
    if (!replacedPath.isEmpty())
        restored.remove(replacedPath);
    QMap<QString, QByteArray> undone = filesOnly(listing(roots));
    undone.removeIf([](const auto &entry) { return isSweptLeftover(entry.key()); });
    if (undone != restored)
        problems << u"after the undo: [%1]"_s.arg(undone.keys().join(u", "_s));
    return problems;
}

void tst_FaultWalk::batchLosesNothing_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<DuplicatePolicy>("policy");
    const struct
    {
        const char *name;
        Operation operation;
    } operations[] = {
        {"rename in place", Operation::InFolder},
        {"move into another folder", Operation::IntoFolder},
        {"move to another file system", Operation::AcrossFileSystems},
    };
    const struct
    {
        const char *name;
        DuplicatePolicy policy;
    } policies[] = {
        {"overwrite existing", DuplicatePolicy::OverwriteExisting},
        {"next available", DuplicatePolicy::NextAvailable},
        {"find highest free", DuplicatePolicy::FindHighestFree},
    };
    for (const auto &operation : operations) {
        for (const auto &policy : policies)
            QTest::addRow("%s, %s", operation.name, policy.name)
                << operation.operation << policy.policy;
    }
}

void tst_FaultWalk::batchLosesNothing()
{
    QFETCH(Operation, operation);
    QFETCH(DuplicatePolicy, policy);
    if (operation == Operation::AcrossFileSystems && !m_other->isValid())
        QSKIP(qPrintable(m_other->skipReason()));

    const auto optionsFor = [&](const Fixture &fixture) {
        RenameSettings settings;
        settings.stub = u"x"_s;
        settings.policy = policy;
        if (operation != Operation::InFolder)
            settings.moveTo = fixture.target;
        return settings;
    };

    // The calls of an undisturbed run, which must itself lose nothing.
    int counts[sys::kSysCallKinds];
    {
        const Fixture fixture = makeFixture(operation);
        faults::count();
        const Run run = drive(fixture, optionsFor(fixture));
        faults::disarm();
        for (int kind = 0; kind < sys::kSysCallKinds; ++kind)
            counts[kind] = faults::calls(SysCall(kind));
        const QStringList problems = check(fixture, run);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u"; "_s)));
        QVERIFY(run.journaled);
        QVERIFY(std::any_of(run.outcomes.cbegin(), run.outcomes.cend(),
                            [](const RenameOutcome &o) { return o.renamed(); }));
    }

    QElapsedTimer clock;
    clock.start();
    int runs = 0;
    int fired = 0;
    QStringList found;
    for (const testsupport::FaultErrors &kind : testsupport::kFaultErrors) {
        for (int nth = 1; nth <= counts[int(kind.kind)]; ++nth) {
            for (const int error : kind.errors) {
                const Fixture fixture = makeFixture(operation);
                faults::arm(kind.kind, nth, error);
                const Run run = drive(fixture, optionsFor(fixture));
                fired += faults::fired() ? 1 : 0;
                faults::disarm();
                ++runs;
                const QStringList problems = check(fixture, run);
                if (!problems.isEmpty())
                    found << u"%1 #%2 failing with %3: %4"_s.arg(
                        QString::fromLatin1(faults::name(kind.kind)), QString::number(nth),
                        testsupport::errorName(error), problems.join(u"; "_s));
                QDir(QFileInfo(fixture.source).absolutePath()).removeRecursively();
                QDir(fixture.target).removeRecursively();
            }
        }
    }
    QString calls;
    for (int kind = 0; kind < sys::kSysCallKinds; ++kind) {
        if (counts[kind])
            calls += u" %1 %2"_s.arg(QString::fromLatin1(faults::name(SysCall(kind))))
                         .arg(counts[kind]);
    }
    qInfo("%d runs (%d reached their failing call) in %lld ms; calls:%s", runs, fired,
          qint64(clock.elapsed()), qPrintable(calls));
    if (found.size() > 20)
        found = found.mid(0, 20) << u"and %1 more"_s.arg(found.size() - 20);
    QVERIFY2(found.isEmpty(), qPrintable(found.join(u"\n"_s)));
}

QTEST_GUILESS_MAIN(tst_FaultWalk)
#include "tst_faultwalk.moc"
