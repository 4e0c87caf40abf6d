// The batch runner without a window: a rename batch and its undo run through it, right away or
// in slices from the event loop, cancelled part way, and without a journal; every file counted
// by its content afterwards.

#include "batch/batchrunner.h"
#include "journal/batchjournal.h"
#include "platform/files/directoryindex.h"
#include "support/testtree.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

class tst_BatchRunner : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void batchAndUndoRunThrough_data();
    void batchAndUndoRunThrough();
    void cancelledBatchStopsAndUndoesWhatItDid();
    void cancelledUndoStopsAndTheNextFinishes();
    void batchWithoutJournal();

private:
    // The tree's files "f/IMG_0001.jpg" ... , each holding its own number.
    void makeFiles(int count);
    // The contents of the folder's files by name.
    QMap<QString, QByteArray> contents(const QString &folder) const;
    RenameRequest request(int count) const;

    std::unique_ptr<TestTree> m_tree;
    std::unique_ptr<QTemporaryDir> m_state;
    std::unique_ptr<platform::DirectoryIndex> m_index;
    std::unique_ptr<BatchJournal> m_journal;
    QMap<QString, QByteArray> m_before;
};

void tst_BatchRunner::init()
{
    m_tree = std::make_unique<TestTree>();
    m_state = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tree->isValid() && m_state->isValid());
    m_index = std::make_unique<platform::DirectoryIndex>();
    m_journal = std::make_unique<BatchJournal>(m_state->path() + u"/journal"_s);
}

void tst_BatchRunner::cleanup()
{
    m_journal.reset();
    m_index.reset();
    m_state.reset();
    m_tree.reset();
}

void tst_BatchRunner::makeFiles(int count)
{
    m_tree->create({u"f/"_s, u"g/"_s});
    for (int i = 1; i <= count; ++i)
        m_tree->createFile(u"f/IMG_%1.jpg"_s.arg(i, 4, 10, QChar(u'0')), QByteArray::number(i));
    m_before = contents(m_tree->path(u"f"_s));
}

QMap<QString, QByteArray> tst_BatchRunner::contents(const QString &folder) const
{
    QMap<QString, QByteArray> found;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        QFile file(folder + u'/' + name);
        if (file.open(QIODevice::ReadOnly))
            found.insert(name, file.readAll());
    }
    return found;
}

RenameRequest tst_BatchRunner::request(int count) const
{
    RenameRequest asked;
    asked.folder = m_tree->path(u"f"_s);
    for (int i = 1; i <= count; ++i)
        asked.names << u"IMG_%1.jpg"_s.arg(i, 4, 10, QChar(u'0'));
    asked.settings.stub = u"Holiday"_s;
    return asked;
}

void tst_BatchRunner::batchAndUndoRunThrough_data()
{
    QTest::addColumn<qint64>("quietMs");
    QTest::addColumn<bool>("moving");
    QTest::newRow("right away") << qint64(-1) << false;
    QTest::newRow("right away, moving") << qint64(-1) << true;
    QTest::newRow("from the event loop") << qint64(0) << false;
    QTest::newRow("from the event loop, moving") << qint64(0) << true;
}

void tst_BatchRunner::batchAndUndoRunThrough()
{
    QFETCH(qint64, quietMs);
    QFETCH(bool, moving);
    constexpr int kFiles = 300;
    makeFiles(kFiles);
    BatchRunner runner(*m_index, *m_journal);
    runner.setQuietTime(quietMs);
    runner.setLongTime(0);
    QSignalSpy long_(&runner, &BatchRunner::runningLong);
    QSignalSpy progress(&runner, &BatchRunner::progress);
    QSignalSpy finished(&runner, &BatchRunner::batchFinished);
    QList<qsizetype> places;
    connect(&runner, &BatchRunner::fileRenamed, this,
            [&places](qsizetype place, const RenameOutcome &outcome) {
                QVERIFY(outcome.renamed());
                places << place;
            });

    RenameRequest asked = request(kFiles);
    if (moving)
        asked.settings.moveTo = m_tree->path(u"g"_s);
    QVERIFY(runner.prepare(asked).ok());
    // Nothing is touched before the start.
    QCOMPARE(contents(m_tree->path(u"f"_s)), m_before);
    runner.start();
    if (quietMs < 0) {
        QCOMPARE(finished.size(), 1);
        QCOMPARE(long_.size(), 0);
    } else {
        // It goes on from the event loop, telling how far it is.
        QVERIFY(runner.isRunning());
        QCOMPARE(long_.size(), 1);
        QVERIFY(finished.wait(10000));
        QVERIFY(progress.size() >= 1);
    }
    QVERIFY(!runner.isRunning());
    QCOMPARE(places.size(), kFiles);
    for (int i = 0; i < kFiles; ++i)
        QCOMPARE(places.at(i), qsizetype(i));
    const auto report = finished.at(0).at(0).value<BatchReport>();
    QCOMPARE(report.done, qsizetype(kFiles));
    QVERIFY(!report.cancelled());
    QVERIFY(report.journaled);
    QVERIFY(report.changedAny());
    QCOMPARE(report.plainRenamed + report.outcomes.size(), qsizetype(kFiles));

    // Each file has its series name and its own content.
    const QString to = m_tree->path(moving ? u"g"_s : u"f"_s);
    const QMap<QString, QByteArray> after = contents(to);
    QCOMPARE(after.size(), kFiles);
    for (int i = 1; i <= kFiles; ++i)
        QCOMPARE(after.value(u"Holiday%1.jpg"_s.arg(i, 3, 10, QChar(u'0'))), QByteArray::number(i));

    // The undo goes through the same runner and puts every file back.
    QSignalSpy undone(&runner, &BatchRunner::undoFinished);
    QVERIFY(runner.startUndo());
    if (quietMs >= 0 && undone.isEmpty())
        QVERIFY(undone.wait(10000));
    QCOMPARE(undone.size(), 1);
    const auto outcome = undone.at(0).at(0).value<UndoOutcome>();
    QVERIFY(outcome.run.batch);
    QVERIFY(!outcome.cancelled());
    QVERIFY(outcome.run.recorded.ok());
    QCOMPARE(outcome.run.report.restored, qsizetype(kFiles));
    QCOMPARE(contents(m_tree->path(u"f"_s)), m_before);
    if (moving)
        QVERIFY(contents(to).isEmpty());
    // Nothing is left to undo.
    QVERIFY(!runner.startUndo());
}

void tst_BatchRunner::cancelledBatchStopsAndUndoesWhatItDid()
{
    constexpr int kFiles = 40;
    makeFiles(kFiles);
    BatchRunner runner(*m_index, *m_journal);
    runner.setQuietTime(0);
    QSignalSpy finished(&runner, &BatchRunner::batchFinished);
    connect(&runner, &BatchRunner::fileRenamed, &runner, [&runner](qsizetype place) {
        if (place == 24)
            runner.cancel();
    });
    QVERIFY(runner.prepare(request(kFiles)).ok());
    runner.start();
    QVERIFY(finished.size() == 1 || finished.wait(10000));
    const auto report = finished.at(0).at(0).value<BatchReport>();
    QVERIFY(report.cancelled());
    QCOMPARE(report.done, qsizetype(25));
    const QMap<QString, QByteArray> after = contents(m_tree->path(u"f"_s));
    QCOMPARE(after.size(), kFiles);
    QCOMPARE(QStringList(after.keys()).filter(u"Holiday"_s).size(), 25);

    // The journal knows the batch ended early, and its undo puts back the 25 it did.
    const QList<JournalBatch> listed = m_journal->batches();
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed.at(0).state, JournalBatch::State::Cancelled);
    QSignalSpy undone(&runner, &BatchRunner::undoFinished);
    QVERIFY(runner.startUndo());
    QVERIFY(undone.size() == 1 || undone.wait(10000));
    QCOMPARE(undone.at(0).at(0).value<UndoOutcome>().run.report.restored, qsizetype(25));
    QCOMPARE(contents(m_tree->path(u"f"_s)), m_before);
}

void tst_BatchRunner::cancelledUndoStopsAndTheNextFinishes()
{
    constexpr int kFiles = 200;
    makeFiles(kFiles);
    BatchRunner runner(*m_index, *m_journal);
    runner.setQuietTime(0);
    runner.setLongTime(0);
    QSignalSpy finished(&runner, &BatchRunner::batchFinished);
    QVERIFY(runner.prepare(request(kFiles)).ok());
    runner.start();
    QVERIFY(finished.size() == 1 || finished.wait(10000));

    // Stopped after 60 files: those are back, the rest keep their new names, and the batch is
    // still there to undo. A slice of one step each tells the progress after every file.
    runner.setSliceTime(0);
    QSignalSpy undone(&runner, &BatchRunner::undoFinished);
    connect(&runner, &BatchRunner::progress, &runner, [&runner](qsizetype done) {
        if (done == 60)
            runner.cancel();
    });
    QVERIFY(runner.startUndo());
    QVERIFY(undone.size() == 1 || undone.wait(10000));
    const auto first = undone.at(0).at(0).value<UndoOutcome>();
    QVERIFY(first.cancelled());
    QVERIFY(first.run.report.cancelled());
    const qsizetype back = first.run.report.restored;
    QCOMPARE(first.done, back);
    QCOMPARE(back, qsizetype(60));
    QCOMPARE(first.run.report.untried, kFiles - back);
    const QMap<QString, QByteArray> between = contents(m_tree->path(u"f"_s));
    QCOMPARE(between.size(), kFiles);
    QCOMPARE(QStringList(between.keys()).filter(u"IMG_"_s).size(), back);

    // The next undo takes the same batch and finishes it.
    disconnect(&runner, &BatchRunner::progress, &runner, nullptr);
    QVERIFY(runner.startUndo());
    QVERIFY(undone.size() == 2 || undone.wait(10000));
    const auto second = undone.at(1).at(0).value<UndoOutcome>();
    QVERIFY(!second.cancelled());
    QCOMPARE(second.run.batch->path, first.run.batch->path);
    QCOMPARE(second.run.report.restored, kFiles - back);
    QCOMPARE(contents(m_tree->path(u"f"_s)), m_before);
    QVERIFY(!runner.startUndo());
}

void tst_BatchRunner::batchWithoutJournal()
{
    constexpr int kFiles = 5;
    makeFiles(kFiles);
    // A file where the journal's folder would be: the journal cannot be written.
    m_tree->createFile(u"notafolder"_s, "x");
    BatchJournal journal(m_tree->path(u"notafolder"_s) + u"/journal"_s);
    BatchRunner runner(*m_index, journal);
    runner.setQuietTime(-1);
    QSignalSpy finished(&runner, &BatchRunner::batchFinished);

    // Dropped after the journal's refusal: nothing changes.
    QVERIFY(!runner.prepare(request(kFiles)).ok());
    QVERIFY(runner.isRunning());
    runner.drop();
    QVERIFY(!runner.isRunning());
    QCOMPARE(finished.size(), 0);
    QCOMPARE(contents(m_tree->path(u"f"_s)), m_before);

    // Started anyway: renamed, and the report says why there is no undo.
    QVERIFY(!runner.prepare(request(kFiles)).ok());
    runner.start();
    QCOMPARE(finished.size(), 1);
    const auto report = finished.at(0).at(0).value<BatchReport>();
    QVERIFY(!report.journaled);
    QVERIFY(!report.journalTrouble.isEmpty());
    QCOMPARE(report.done, qsizetype(kFiles));
    QCOMPARE(QStringList(contents(m_tree->path(u"f"_s)).keys()).filter(u"Holiday"_s).size(),
             kFiles);
}

QTEST_GUILESS_MAIN(tst_BatchRunner)
#include "tst_batchrunner.moc"
