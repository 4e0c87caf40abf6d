#include "batch/batchrunner.h"

#include "journal/batchjournal.h"
#include "platform/files/pathname.h"
#include "rename/renameengine.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <new>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <utility>

using platform::FileResult;

namespace {

// Whether the two folders are on one file system; where either cannot be looked at, not known
// to be.
bool sameFileSystem(const QString &a, const QString &b)
{
    struct stat one = {};
    struct stat two = {};
    return ::stat(platform::nativePath(a).constData(), &one) == 0
        && ::stat(platform::nativePath(b).constData(), &two) == 0 && one.st_dev == two.st_dev;
}

// Whether the folder is on a FUSE file system (sshfs, a phone, a FAT card through FUSE), where
// files may get other inode numbers when they are renamed, so that only a name tells them.
bool throughFuse(const QString &folder)
{
    constexpr decltype(statfs::f_type) kFuseMagic = 0x65735546;
    struct statfs fs = {};
    return ::statfs(platform::nativePath(folder).constData(), &fs) == 0 && fs.f_type == kFuseMagic;
}

// What an exception that ends a job says, for the report and the log.
QString describeCaught(std::exception_ptr caught)
{
    try {
        std::rethrow_exception(std::move(caught));
    } catch (const std::bad_alloc &) {
        return QStringLiteral("out of memory");
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("an unknown exception");
    }
}

} // namespace

bool BatchReport::changedAny() const
{
    return plainRenamed > 0
        || std::any_of(outcomes.cbegin(), outcomes.cend(),
                       [](const RenameOutcome &o) { return o.renamed(); });
}

// A job of steps, one file each.
struct BatchRunner::Job
{
    virtual ~Job() = default;
    virtual qsizetype total() const = 0;
    virtual qsizetype done() const = 0;
    virtual void step(BatchRunner &runner) = 0;
    // After the last step, or before it when cancelled or failed (`failure` says what).
    virtual void finish(BatchRunner &runner, const QString &failure) = 0;
    bool atEnd() const { return done() >= total(); }
};

struct BatchRunner::RenameJob : BatchRunner::Job
{
    BatchReport report;
    qint32 number = 1;

    qsizetype total() const override { return report.total; }
    qsizetype done() const override { return report.done; }

    void step(BatchRunner &runner) override
    {
        const qsizetype place = report.done;
        const QString &name = report.request.names.at(place);
        RenameOutcome outcome = runner.m_engine->renameFile(report.request.settings,
                                                            report.request.folder, name, number);
        ++report.done;
        if (report.journaled)
            runner.m_journal.stepDone(place, outcome);
        emit runner.fileRenamed(place, outcome);
        const bool plain = outcome.renamed() && outcome.replaced.isEmpty() && !outcome.moved
            && !outcome.numberRaised;
        if (plain && !keepEvery) {
            ++report.plainRenamed;
        } else {
            report.outcomes.append(std::move(outcome));
            report.toldNames.append(name);
        }
    }

    void finish(BatchRunner &runner, const QString &failure) override
    {
        report.failure = failure;
        // A batch ended before its last file lets go of the folders the engine keeps open.
        if (!atEnd())
            runner.m_engine->endBatch();
        if (report.journaled && runner.m_journal.isRecording())
            runner.m_journal.end(!atEnd());
        // The names go before anyone reads the folder again, so that two readings of it are
        // never held at once; those of the files worth telling stay with their outcomes.
        report.request.names = QStringList();
        emit runner.batchFinished(report);
    }

    bool keepEvery = false;
};

struct BatchRunner::UndoJob : BatchRunner::Job
{
    UndoJob(BatchJournal &journal, const JournalBatch &undone, platform::DirectoryIndex &index)
        : batch(undone)
        , steps(journal, undone, index)
    { }

    JournalBatch batch;
    UndoSteps steps;

    qsizetype total() const override { return steps.total(); }
    qsizetype done() const override { return steps.done(); }
    void step(BatchRunner &) override { steps.next(); }

    void finish(BatchRunner &runner, const QString &failure) override
    {
        UndoOutcome outcome;
        outcome.failure = failure;
        outcome.total = steps.total();
        outcome.done = steps.done();
        outcome.run.batch = batch;
        outcome.run.report = steps.finish();
        outcome.run.undone = true;
        outcome.run.listed = runner.m_journal.batches();
        outcome.run.recorded
            = undoRecorded(runner.m_journal, batch, outcome.run.report, outcome.run.listed);
        emit runner.undoFinished(outcome);
    }
};

BatchRunner::BatchRunner(platform::DirectoryIndex &index, BatchJournal &journal, QObject *parent)
    : QObject(parent)
    , m_index(index)
    , m_journal(journal)
    , m_engine(std::make_unique<RenameEngine>(index))
    , m_slices(new QTimer(this))
{
    // Each slice comes after the events that are waiting, the window's paints among them.
    m_slices->setInterval(0);
    connect(m_slices, &QTimer::timeout, this, &BatchRunner::runSlice);
}

BatchRunner::~BatchRunner()
{
    // A job still running when the runner goes (the program ends) ends as a cancelled one would:
    // the journal records it so, and the next undo takes it. Nothing is told.
    m_slices->stop();
    blockSignals(true);
    if (m_job)
        finishJob();
    drop();
}

void BatchRunner::setQuietTime(qint64 ms)
{
    m_quietMs = ms;
}

void BatchRunner::setLongTime(qint64 ms)
{
    m_longMs = ms;
}

void BatchRunner::setSliceTime(qint64 ms)
{
    m_sliceMs = ms;
}

bool BatchRunner::isRunning() const
{
    return m_job != nullptr || m_prepared != nullptr;
}

FileResult BatchRunner::prepare(const RenameRequest &request, bool keepEvery)
{
    drop();
    auto job = std::make_unique<RenameJob>();
    job->keepEvery = keepEvery;
    job->report.request = request;
    job->report.total = request.names.size();
    job->number = request.firstNumber;
    const QString &folder = request.folder;
    const QStringList &names = request.names;
    // Who the files are is taken once, for the engine (which of the files in the way are the
    // batch's own) and the journal (which files the undo may move back).
    QList<FileStamp> stamps;
    FileResult unseen;
    const QList<platform::FileIdentity> identities = identitiesIn(folder, names, &stamps, &unseen);
    m_engine->beginBatch(folder, names, identities);
    // The plan goes to the journal, durably, before the first file is touched. The new names
    // are played through where that is quick, and for a move to another file system, which
    // copies and is slow anyway: a copy left by a kill is told by its planned name; so too into
    // a FUSE folder (sshfs), slow as well, where a renamed file may be known only by its name.
    // Elsewhere the undo finds a file whose step was not recorded by its identity in the folder
    // it was to go to.
    constexpr qsizetype kPlayedThrough = 10000;
    const QString target = RenameEngine::targetFolder(request.settings, folder);
    const QList<RenameOutcome> planned
        = names.size() <= kPlayedThrough || !sameFileSystem(folder, target) || throughFuse(target)
        ? RenameEngine::plan(request.settings, folder, names, request.firstNumber)
        : QList<RenameOutcome>();
    // A file that cannot be looked at now could not be told by the undo either.
    const FileResult journaled = names.isEmpty() ? FileResult()
        : !unseen                                ? unseen
                  : m_journal.begin(folder, names, planned, target, identities, stamps);
    job->report.journaled = !names.isEmpty() && journaled.ok();
    job->report.journalTrouble = journaled.ok() ? QString() : journaled.message();
    m_prepared = std::move(job);
    return journaled;
}

void BatchRunner::start()
{
    if (!m_prepared || m_job)
        return;
    begin(std::move(m_prepared));
}

void BatchRunner::drop()
{
    if (!m_prepared)
        return;
    m_prepared.reset();
    m_engine->endBatch();
}

bool BatchRunner::startUndo()
{
    if (isRunning())
        return false;
    const std::optional<JournalBatch> batch = batchToUndo(m_journal, m_journal.batches());
    if (!batch)
        return false;
    startUndo(*batch);
    return true;
}

void BatchRunner::startUndo(const JournalBatch &batch)
{
    if (isRunning())
        return;
    // The undo's checks of the batch's folders are made here, before its first file.
    begin(std::make_unique<UndoJob>(m_journal, batch, m_index));
}

RenameOutcome BatchRunner::renameOne(const RenameSettings &settings, const QString &folder,
                                     const QString &name, qint32 &number)
{
    return m_engine->renameFile(settings, folder, name, number);
}

void BatchRunner::cancel()
{
    if (m_job)
        m_cancel = true;
}

void BatchRunner::begin(std::unique_ptr<Job> job)
{
    m_job = std::move(job);
    m_cancel = false;
    m_toldLong = false;
    m_clock.start();
    // Most batches end within the quiet time, and never return to the event loop.
    if (runSteps(m_quietMs, false))
        return;
    tellProgress();
    m_slices->start();
}

void BatchRunner::tellProgress()
{
    // A job that ends soon after the quiet time is not worth a progress bar that flashes.
    if (!m_toldLong) {
        if (m_clock.elapsed() < m_longMs)
            return;
        m_toldLong = true;
        emit runningLong(m_job->total());
    }
    emit progress(m_job->done(), m_job->total());
}

void BatchRunner::runSlice()
{
    if (!m_job) {
        m_slices->stop();
        return;
    }
    if (runSteps(m_sliceMs, true))
        return;
    tellProgress();
}

bool BatchRunner::runSteps(qint64 forMs, bool atLeastOne)
{
    QElapsedTimer clock;
    clock.start();
    QString failure;
    try {
        bool first = atLeastOne;
        while (!m_job->atEnd() && !m_cancel
               && (std::exchange(first, false) || forMs < 0 || clock.elapsed() < forMs))
            m_job->step(*this);
    } catch (...) {
        failure = describeCaught(std::current_exception());
        qCritical("varnoke: a batch stopped: %s", qPrintable(failure));
    }
    if (!failure.isEmpty() || m_cancel || m_job->atEnd()) {
        m_slices->stop();
        if (failure.isEmpty()) {
            finishJob();
        } else {
            // What the job was told is reported as it stands.
            std::unique_ptr<Job> job = std::move(m_job);
            try {
                job->finish(*this, failure);
            } catch (...) {
                qCritical("varnoke: a batch could not end: %s",
                          qPrintable(describeCaught(std::current_exception())));
            }
        }
        return true;
    }
    return false;
}

void BatchRunner::finishJob()
{
    // The job is let go before its end is told, so that a receiver may start the next one.
    std::unique_ptr<Job> job = std::move(m_job);
    m_cancel = false;
    try {
        job->finish(*this, QString());
    } catch (...) {
        qCritical("varnoke: a batch could not end: %s",
                  qPrintable(describeCaught(std::current_exception())));
    }
}
