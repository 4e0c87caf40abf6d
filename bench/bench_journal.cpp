// What the batch journal adds to a batch: the engine renaming N files IMG_000001.JPG ... of one
// folder to Holiday + 6 digits, without a journal and with one, in turns (the order of the two
// alternates from one round to the next), each in a freshly made folder. With the journal the
// timing covers everything the batch loop adds: the identities of the files, the plan written
// and synced with its folder, one record per step and the end. The planned names are the
// series' names as the loop knows them; a third timing adds the engine's own plan of the batch
// (RenameEngine::plan), for a loop that wants the names a collision search would give. After
// the batch with the journal, its undo is timed too: every file looked at and moved back, the
// batch read from the journal beforehand, as the window's Undo reads it before it starts.
//
// The files lie on tmpfs (/dev/shm) or on the disk (the temporary folder); the journal is
// always on the disk, in the temporary folder, as a user's state folder is. Figures are medians
// of the rounds with their range; the ratio is that of the medians, and the range of the ratios
// of each round's pair.
//
// Usage: bench_journal [--size 100000] [--reps 5] [--fs tmpfs,disk]

#include "benchfiles.h"
#include "journal/batchjournal.h"
#include "journal/undobatch.h"
#include "platform/files/directoryindex.h"
#include "rename/renameengine.h"
#include "rename/renamenames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

QString sourceName(int i)
{
    return QStringLiteral("IMG_%1.JPG").arg(i + 1, 6, 10, QLatin1Char('0'));
}

QString seriesName(int number)
{
    return QStringLiteral("Holiday%1.JPG").arg(number, 6, 10, QLatin1Char('0'));
}

RenameSettings batchSettings()
{
    RenameSettings settings;
    settings.stub = QStringLiteral("Holiday");
    settings.digits = 6;
    return settings;
}

struct Folder
{
    QTemporaryDir dir;
    QStringList names;

    Folder(const QString &base, int n)
        : dir(base + QStringLiteral("/varnoke-bench-XXXXXX"))
    {
        if (!dir.isValid())
            throw BenchFailure("cannot make a folder in " + base.toStdString());
        const QString prefix = dir.path() + QLatin1Char('/');
        names.reserve(n);
        for (int i = 0; i < n; ++i) {
            names << sourceName(i);
            touch(QFile::encodeName(prefix + names.back()));
        }
        ::sync();
        platform::programIndex().clear();
    }

    bool renamed() const
    {
        const QString prefix = dir.path() + QLatin1Char('/');
        for (int i = 0; i < names.size(); ++i) {
            if (QFile::exists(prefix + names[i]) || !QFile::exists(prefix + seriesName(i + 1)))
                return false;
        }
        return true;
    }

    bool back() const
    {
        const QString prefix = dir.path() + QLatin1Char('/');
        for (int i = 0; i < names.size(); ++i) {
            if (!QFile::exists(prefix + names[i]) || QFile::exists(prefix + seriesName(i + 1)))
                return false;
        }
        return true;
    }
};

enum class Journal { None, SeriesNames, EnginePlan };

double runBatch(Folder &folder, Journal journaled, const QString &journalFolder)
{
    const RenameSettings options = batchSettings();
    const QString path = folder.dir.path();
    const auto start = Clock::now();
    BatchJournal journal(journalFolder);
    if (journaled != Journal::None) {
        QList<RenameOutcome> planned;
        if (journaled == Journal::EnginePlan) {
            planned = RenameEngine::plan(options, path, folder.names, 1);
        } else {
            // The names of the series, number by number, as the loop would write them.
            const QString pattern = naming::zeroPattern(options.digits);
            planned.resize(folder.names.size());
            for (qsizetype i = 0; i < folder.names.size(); ++i) {
                planned[i].folder = path;
                planned[i].newName
                    = naming::seriesName(options.stub, qint32(i + 1), pattern, u"JPG");
            }
        }
        if (!journal.begin(journalPlan(path, folder.names, planned)))
            throw BenchFailure("the journal cannot begin in " + journalFolder.toStdString());
    }
    RenameEngine engine(platform::programIndex());
    engine.beginBatch(path, folder.names);
    qint32 number = 1;
    for (qsizetype i = 0; i < folder.names.size(); ++i) {
        const RenameOutcome outcome = engine.renameFile(options, path, folder.names[i], number);
        journal.stepDone(i, outcome);
    }
    journal.end();
    const auto end = Clock::now();
    if (!folder.renamed())
        throw BenchFailure("the batch did not rename every file");
    return std::chrono::duration<double>(end - start).count();
}

// The undo of the batch the journal holds last, through the program's folder index.
double runUndo(Folder &folder, const QString &journalFolder)
{
    BatchJournal journal(journalFolder);
    const std::optional<JournalBatch> batch = journal.newestToUndo();
    if (!batch)
        throw BenchFailure("the journal holds no batch to undo");
    const auto start = Clock::now();
    const UndoReport report = undoBatch(journal, *batch);
    const auto end = Clock::now();
    if (report.restored != folder.names.size() || !report.complete() || !folder.back())
        throw BenchFailure("the undo did not bring every file back");
    return std::chrono::duration<double>(end - start).count();
}

// Where the journal's time goes, on a folder that is not renamed: the identities, the plan
// written and synced, the step records and the end.
void printPhases(Folder &folder, const QString &journalFolder)
{
    const QString path = folder.dir.path();
    QList<RenameOutcome> planned(folder.names.size());
    for (qsizetype i = 0; i < folder.names.size(); ++i) {
        planned[i].status = RenameStatus::Renamed;
        planned[i].folder = path;
        planned[i].newName = seriesName(int(i + 1));
    }
    const auto t0 = Clock::now();
    const QList<platform::FileIdentity> identities = identitiesIn(path, folder.names);
    const auto t1 = Clock::now();
    const QList<JournalStep> plan = journalPlan(path, folder.names, planned);
    const auto t2 = Clock::now();
    BatchJournal journal(journalFolder);
    if (!journal.begin(plan))
        throw BenchFailure("the journal cannot begin");
    const auto t3 = Clock::now();
    for (qsizetype i = 0; i < planned.size(); ++i)
        journal.stepDone(i, planned[i]);
    journal.end();
    const auto t4 = Clock::now();
    const auto ms = [](Clock::time_point from, Clock::time_point to) {
        return std::chrono::duration<double, std::milli>(to - from).count();
    };
    std::printf("  journal alone: identities %.1f ms, plan with identities %.1f ms, begin %.1f ms, "
                "steps and end %.1f ms (%lld identities)\n",
                ms(t0, t1), ms(t1, t2), ms(t2, t3), ms(t3, t4),
                static_cast<long long>(identities.size()));
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

void print(const char *label, const std::vector<double> &times, const std::vector<double> *base,
           const char *against = "without journal")
{
    const auto [low, high] = std::minmax_element(times.begin(), times.end());
    std::printf("  %-28s %8.1f ms [%.1f-%.1f]", label, median(times) * 1e3, *low * 1e3,
                *high * 1e3);
    if (base) {
        std::vector<double> ratios;
        ratios.reserve(times.size());
        for (size_t i = 0; i < times.size(); ++i)
            ratios.push_back(times[i] / (*base)[i]);
        const auto [rlow, rhigh] = std::minmax_element(ratios.begin(), ratios.end());
        std::printf("  %.3fx %s [%.3f-%.3f]", median(times) / median(*base), against, *rlow,
                    *rhigh);
    }
    std::printf("\n");
}

} // namespace

// A full journal (kBatchesKept batches of `n` files each, plans only) and what a start of the
// window reads of it: the listing of the batches, as the undo's menu item and the offer of an
// interrupted batch need it.
void timeListing(int n, int reps)
{
    QTemporaryDir state(QDir::tempPath() + QStringLiteral("/varnoke-bench-listing-XXXXXX"));
    if (!state.isValid())
        throw BenchFailure("cannot make the journal's folder");
    BatchJournal journal(state.path());
    QList<JournalStep> plan;
    plan.reserve(n);
    const QString folder = QStringLiteral("/home/user/Pictures/Holiday 2026");
    for (int i = 0; i < n; ++i)
        plan.append({folder, sourceName(i), platform::FileIdentity{66306, quint64(1000000 + i)},
                     folder, QStringLiteral("Holiday%1.JPG").arg(i + 1, 6, 10, QLatin1Char('0')),
                     FileStamp{4000000, 1767225600000000000 + i, 1767225600000000000 + i}});
    for (int b = 0; b < BatchJournal::kBatchesKept; ++b) {
        if (!journal.begin(plan).ok())
            throw BenchFailure("cannot write a batch");
        journal.end();
    }
    std::vector<double> listing;
    for (int r = 0; r < reps; ++r) {
        const auto start = Clock::now();
        const QList<JournalBatch> batches = journal.batches();
        listing.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        if (batches.size() != BatchJournal::kBatchesKept)
            throw BenchFailure("the listing lost a batch");
    }
    std::sort(listing.begin(), listing.end());
    std::printf("listing a full journal (%d batches of %d files): median %.1f ms (%.1f-%.1f)\n",
                BatchJournal::kBatchesKept, n, listing[listing.size() / 2] * 1e3,
                listing.front() * 1e3, listing.back() * 1e3);
}

int benchMain(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int n = 100000;
    int reps = 5;
    QStringList systems{QStringLiteral("tmpfs"), QStringLiteral("disk")};
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--size"))
            n = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--reps"))
            reps = std::max(3, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--fs"))
            systems = args[i + 1].split(QLatin1Char(','));
    }

    timeListing(n, reps);

    QTemporaryDir state(QDir::tempPath() + QStringLiteral("/varnoke-bench-state-XXXXXX"));
    if (!state.isValid())
        throw BenchFailure("cannot make the journal's folder");
    const QString journalFolder = state.path() + QStringLiteral("/varnoke");

    for (const QString &system : std::as_const(systems)) {
        const QString base
            = system == QLatin1String("tmpfs") ? QStringLiteral("/dev/shm") : QDir::tempPath();
        std::vector<double> without, series, planned, undone;
        for (int round = 0; round < reps; ++round) {
            // The order of the three turns rotates from round to round.
            for (int turn = 0; turn < 3; ++turn) {
                const int which = (turn + round) % 3;
                Folder folder(base, n);
                if (which == 0)
                    without.push_back(runBatch(folder, Journal::None, journalFolder));
                else if (which == 1) {
                    series.push_back(runBatch(folder, Journal::SeriesNames, journalFolder));
                    undone.push_back(runUndo(folder, journalFolder));
                } else
                    planned.push_back(runBatch(folder, Journal::EnginePlan, journalFolder));
            }
        }
        std::printf("%d files on %s, journal on the disk, %d rounds:\n", n, qPrintable(system),
                    reps);
        print("engine without journal", without, nullptr);
        print("with journal", series, &without);
        print("with journal and engine plan", planned, &without);
        print("undo of the batch", undone, &without, "the batch without journal");
        {
            Folder folder(base, n);
            printPhases(folder, journalFolder);
        }
        std::fflush(stdout);
    }
    return 0;
}

int main(int argc, char **argv)
{
    return runBench([&] { return benchMain(argc, argv); });
}
