#include "journal/batchjournal.h"
#include "journal/undobatch.h"
#include "journal/undomark.h"
#include "platform/files/directoryindex.h"
#include "platform/files/pathname.h"
#include "rename/renameengine.h"
#include "support/mountedfs.h"
#include "support/testtree.h"

#include <QDirIterator>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype kFiles = 300;

QString oldName(qsizetype i)
{
    return u"IMG_%1.JPG"_s.arg(i, 3, 10, QChar(u'0'));
}

QByteArray contentOf(qsizetype i)
{
    return "photo " + QByteArray::number(i);
}

// Where each content is below `roots`, by its path: a file the undo lost, or one left twice,
// shows as a content missing or a path too many.
QMap<QByteArray, QString> byContent(const QStringList &roots)
{
    QMap<QByteArray, QString> where;
    qsizetype files = 0;
    for (const QString &root : roots) {
        QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            where.insert(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray(), path);
            ++files;
        }
    }
    if (files != where.size())
        where.insert("two files hold the same", QString());
    return where;
}

// "<number of the result> <old name>" for every file the undo did not bring back.
QStringList notBack(const UndoReport &report)
{
    QStringList items;
    for (const UndoItem &item : report.items) {
        if (!item.isBack())
            items << QString::number(int(item.result)) + u' '
                    + platform::displayName(item.oldPath).section(u'/', -1);
    }
    return items;
}

qsizetype countAlreadyBack(const UndoReport &report)
{
    return std::count_if(report.items.cbegin(), report.items.cend(), [](const UndoItem &item) {
        return item.result == UndoItem::Result::AlreadyBack;
    });
}

bool markedUndone(BatchJournal &journal, const QString &path)
{
    const QList<JournalBatch> listed = journal.batches();
    const auto it = std::find_if(listed.cbegin(), listed.cend(),
                                 [&path](const JournalBatch &batch) { return batch.path == path; });
    return it != listed.cend() && it->undone;
}

enum class Target { SameFolder, OtherFolder, OtherFileSystem };

} // namespace

Q_DECLARE_METATYPE(Target)

// An undo taken one file at a time and cancelled part way leaves the files moved back so far
// back and the rest where the batch put them; the batch stays to be undone, and the next undo
// finishes it.
class tst_UndoSteps : public QObject
{
    Q_OBJECT

private slots:
    void cancelledUndoIsFinishedByTheNext_data();
    void cancelledUndoIsFinishedByTheNext();
    void leftoversAreSettledBeforeTheFirstFile();
};

void tst_UndoSteps::cancelledUndoIsFinishedByTheNext_data()
{
    QTest::addColumn<Target>("target");
    QTest::addColumn<int>("renamed"); // -1: all, and the batch ended
    QTest::addColumn<int>("recorded"); // of the files renamed
    QTest::addColumn<int>("cancelAfter");
    QTest::addColumn<int>("backAfterCancel");
    QTest::addColumn<int>("alreadyBack"); // in the second report
    QTest::addColumn<bool>("replaceOne"); // the oldest file, between the two undos

    // The undo takes the newest file first: the k files back are the last k of the batch.
    const Target same = Target::SameFolder;
    QTest::newRow("cancelled before the first file") << same << -1 << -1 << 0 << 0 << 0 << false;
    QTest::newRow("cancelled after the first file") << same << -1 << -1 << 1 << 1 << 1 << false;
    QTest::newRow("cancelled half way") << same << -1 << -1 << 150 << 150 << 150 << false;
    QTest::newRow("cancelled before the last file")
        << same << -1 << -1 << 299 << 299 << 299 << false;
    QTest::newRow("moved into another folder, cancelled half way")
        << Target::OtherFolder << -1 << -1 << 150 << 150 << 150 << false;
    // A move back to the old file system copies the file: the files back have new numbers.
    QTest::newRow("moved to another file system, cancelled half way")
        << Target::OtherFileSystem << -1 << -1 << 150 << 150 << 150 << false;
    // Killed after 200 files, 120 of them recorded: the undo looks at every planned file, the
    // 100 never renamed first, and finds the renamed ones on disk whatever was recorded.
    QTest::newRow("an interrupted batch cancelled half way")
        << same << 200 << 120 << 150 << 50 << 0 << false;
    QTest::newRow("an interrupted batch cancelled among its recorded files")
        << Target::OtherFolder << 200 << 120 << 250 << 150 << 70 << false;
    QTest::newRow("an interrupted move to another file system cancelled half way")
        << Target::OtherFileSystem << 200 << 120 << 150 << 50 << 0 << false;
    QTest::newRow("a file replaced between the cancel and the next undo is left")
        << same << -1 << -1 << 100 << 100 << 100 << true;
}

void tst_UndoSteps::cancelledUndoIsFinishedByTheNext()
{
    QFETCH(Target, target);
    QFETCH(int, renamed);
    QFETCH(int, recorded);
    QFETCH(int, cancelAfter);
    QFETCH(int, backAfterCancel);
    QFETCH(int, alreadyBack);
    QFETCH(bool, replaceOne);

    std::optional<MountedFileSystem> other;
    if (target == Target::OtherFileSystem) {
        other.emplace(MountedFileSystem::tmpfs("size=4m"));
        if (!other->isValid())
            QSKIP(qPrintable(other->skipReason()));
    }
    TestTree tree;
    QTemporaryDir state;
    QVERIFY(tree.isValid() && state.isValid());
    QStringList names;
    for (qsizetype i = 0; i < kFiles; ++i) {
        names << oldName(i);
        tree.createFile(names.last(), contentOf(i));
    }
    const QString folder = tree.root();
    QString to = folder;
    if (target == Target::OtherFolder) {
        tree.create({u"sub/"_s});
        to = tree.path(u"sub"_s);
    } else if (target == Target::OtherFileSystem) {
        to = other->root();
    }
    const QStringList roots = to.startsWith(folder) ? QStringList{folder} : QStringList{folder, to};
    const auto byContent = [&roots] { return ::byContent(roots); };
    const QMap<QByteArray, QString> before = byContent();
    QCOMPARE(before.size(), kFiles);

    RenameSettings options;
    options.stub = u"Holiday"_s;
    options.policy = DuplicatePolicy::NextAvailable;
    if (target != Target::SameFolder)
        options.moveTo = to;
    {
        BatchJournal journal(state.path());
        QVERIFY(journal.begin(folder, names, RenameEngine::plan(options, folder, names, 1)));
        RenameEngine engine(platform::programIndex());
        engine.beginBatch(folder, names);
        qint32 number = 1;
        for (qsizetype i = 0; i < (renamed < 0 ? kFiles : qsizetype(renamed)); ++i) {
            const RenameOutcome outcome = engine.renameFile(options, folder, names[i], number);
            if (recorded < 0 || i < recorded)
                journal.stepDone(i, outcome);
        }
        engine.endBatch();
        if (renamed < 0)
            journal.end();
    }
    const QMap<QByteArray, QString> afterBatch = byContent();
    QCOMPARE(afterBatch.size(), kFiles);

    BatchJournal journal(state.path());
    const std::optional<JournalBatch> batch = journal.newestToUndo();
    QVERIFY(batch);
    QCOMPARE(batch->interrupted(), renamed >= 0);

    // An index of its own, which the undo's moves keep current: the folders are not read again.
    platform::DirectoryIndex index;
    QVERIFY(!index.find(folder, u"nothing"_s));
    QVERIFY(!index.find(to, u"nothing"_s));
    const quint64 sourceGeneration = index.generation(folder);
    const quint64 targetGeneration = index.generation(to);
    QVERIFY(sourceGeneration != 0 && targetGeneration != 0);

    UndoReport first;
    {
        UndoSteps steps(journal, *batch, index);
        QCOMPARE(steps.total(), kFiles);
        for (qsizetype i = 0; i < cancelAfter; ++i) {
            QVERIFY(!steps.atEnd());
            steps.next();
        }
        QCOMPARE(steps.done(), qsizetype(cancelAfter));
        QVERIFY(!steps.atEnd());
        first = steps.finish();
    }
    QCOMPARE(first.restored, qsizetype(backAfterCancel));
    QCOMPARE(first.untried, kFiles - cancelAfter);
    QVERIFY(first.cancelled());
    QVERIFY(!first.complete());
    QCOMPARE(notBack(first), QStringList());
    QVERIFY2(describeUntried(first).contains(QString::number(kFiles - cancelAfter)),
             qPrintable(describeUntried(first)));
    QCOMPARE(index.generation(folder), sourceGeneration);
    QCOMPARE(index.generation(to), targetGeneration);

    // Exactly the files looked at are back (the newest first); the others are untouched.
    const QMap<QByteArray, QString> afterCancel = byContent();
    QCOMPARE(afterCancel.size(), kFiles);
    qsizetype back = 0;
    for (auto it = afterBatch.cbegin(); it != afterBatch.cend(); ++it) {
        const qsizetype i = before.value(it.key()).section(u'/', -1).mid(4, 3).toLongLong();
        const bool lookedAt = i >= kFiles - cancelAfter;
        const QString expected = lookedAt ? before.value(it.key()) : it.value();
        QCOMPARE(afterCancel.value(it.key()), expected);
        back += afterCancel.value(it.key()) != it.value() ? 1 : 0;
    }
    QCOMPARE(back, qsizetype(backAfterCancel));

    // Not marked: the journal still offers the batch, to the window's Undo and at start-up.
    QList<JournalBatch> listed = journal.batches();
    QVERIFY(undoRecorded(journal, *batch, first, listed));
    QVERIFY(!markedUndone(journal, batch->path));
    const std::optional<JournalBatch> again = batchToUndo(journal, journal.batches());
    QVERIFY(again);
    QCOMPARE(again->path, batch->path);
    if (renamed >= 0) {
        const std::optional<JournalBatch> offered = journal.interruptedBatch();
        QVERIFY(offered);
        QCOMPARE(offered->path, batch->path);
    }

    // Another program saves over the oldest file of the batch, which the undo takes last.
    QMap<QByteArray, QString> expectedAtEnd = before;
    if (replaceOne) {
        const QString at = afterBatch.value(contentOf(0));
        tree.createFile(u".saving"_s, "other");
        QCOMPARE(std::rename(platform::nativePath(tree.path(u".saving"_s)).constData(),
                             platform::nativePath(at).constData()),
                 0);
        expectedAtEnd.remove(contentOf(0));
        expectedAtEnd.insert("other", at);
    }

    UndoReport second;
    {
        UndoSteps steps(journal, *again, index);
        QCOMPARE(steps.total(), kFiles);
        while (!steps.atEnd())
            steps.next();
        QCOMPARE(steps.done(), kFiles);
        second = steps.finish();
    }
    const qsizetype renamedFiles = renamed < 0 ? kFiles : qsizetype(renamed);
    QCOMPARE(second.untried, qsizetype(0));
    QCOMPARE(second.restored, renamedFiles - backAfterCancel - (replaceOne ? 1 : 0));
    QCOMPARE(countAlreadyBack(second), qsizetype(alreadyBack));
    QCOMPARE(notBack(second),
             replaceOne
                 ? QStringList{QString::number(int(UndoItem::Result::Changed)) + u' ' + oldName(0)}
                 : QStringList());
    QCOMPARE(second.complete(), !replaceOne);
    QCOMPARE(byContent(), expectedAtEnd);

    listed = journal.batches();
    QVERIFY(undoRecorded(journal, *again, second, listed));
    QVERIFY(markedUndone(journal, batch->path));
    QVERIFY(!journal.newestToUndo());
}

// A killed batch may leave a file under a passing name, hidden, between the two steps of a change
// of letter case. Its undo gives it its old name back before anything else, so that an undo
// stopped at once leaves none hidden.
void tst_UndoSteps::leftoversAreSettledBeforeTheFirstFile()
{
    // A process that has ended, as the batch's.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    QVERIFY(child > 0);
    QCOMPARE(::waitpid(child, nullptr, 0), child);

    TestTree tree;
    QTemporaryDir state;
    QVERIFY(tree.isValid() && state.isValid());
    const QStringList names{u"a.jpg"_s, u"b.jpg"_s};
    tree.createFile(names[0], "a");
    tree.createFile(names[1], "b");
    const QString caught = u".varnoke-rename-%1-0-a.jpg"_s.arg(child);
    QString batchFile;
    {
        BatchJournal journal(state.path());
        QList<JournalStep> plan = journalPlan(tree.root(), names, {});
        plan[0].toName = u"A.jpg"_s;
        plan[1].toName = u"B.jpg"_s;
        QVERIFY(journal.begin(plan));
        batchFile = journal.lastBatch();
        QCOMPARE(std::rename(platform::nativePath(tree.path(names[0])).constData(),
                             platform::nativePath(tree.path(caught)).constData()),
                 0);
    }
    // The batch as that process wrote it: its id on the batch's first line.
    QFile file(batchFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = file.readAll().split('\n');
    file.close();
    QList<QByteArray> fields = lines[1].split(' ');
    QCOMPARE(fields.size(), 5);
    fields[4] = QByteArray::number(child);
    lines[1] = fields.join(' ');
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(lines.join('\n'));
    file.close();

    BatchJournal journal(state.path());
    const std::optional<JournalBatch> batch = journal.interruptedBatch();
    QVERIFY(batch);
    QCOMPARE(batch->pid, qint64(child));
    platform::DirectoryIndex index;
    UndoSteps steps(journal, *batch, index);
    QCOMPARE(tree.listing(), names);
    const UndoReport report = steps.finish();
    QCOMPARE(report.restored, qsizetype(1));
    QCOMPARE(report.untried, qsizetype(2));
    QVERIFY(journal.interruptedBatch());
}

QTEST_GUILESS_MAIN(tst_UndoSteps)
#include "tst_undosteps.moc"
