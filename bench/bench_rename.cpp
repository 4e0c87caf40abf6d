// Side-by-side timing of the rename engine against the floor: a plain loop of
// renameat2(RENAME_NOREPLACE) over the same names, in the same kind of folder. Also timed, to
// show where the engine's time goes: a bare loop of the platform's MoveFileA.
//
// Each case renames N files IMG_000001.JPG ... of one folder to the series Holiday + 6 digits:
//   none     no name is taken (increment 1)
//   next     "Next available" with every other number taken by a file outside the batch
//   highest  "Find highest free number" where every file collides: with increment 1 the first
//            collision jumps above every existing number, so only increment 0 makes each file
//            meet the name the file before it took
// on tmpfs (/dev/shm) and on the disk (the temporary folder). Every run starts from a freshly
// made folder, renamed at once: a batch started right after the files were copied in costs
// what any other does. The engine's time includes reading the folder into its index. Also
// timed: the plan of the same batch (RenameEngine::plan, which reads the folder and changes
// nothing), and the engine over an index that watches no folder (stamps only), which tells
// what the watch that proves a folder unchanged by others costs. The figures are medians; each
// ratio says what it compares.
//
// Usage: bench_rename [--sizes 1000,10000,100000] [--reps N] [--fs tmpfs,disk]
// 1000000 is a size too (one folder of it at a time: some 1 GB of memory on tmpfs); with both
// 100000 and 1000000 given, the last lines tell how the engine's time grew between them. Each
// timed folder is made, written out and removed around its own timing.

#include "benchfiles.h"
#include "platform/files/directoryindex.h"
#include "platform/files/fileops.h"
#include "rename/renameengine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

enum class Scenario { None, Next, Highest };

const char *scenarioName(Scenario scenario)
{
    switch (scenario) {
    case Scenario::None:
        return "none";
    case Scenario::Next:
        return "next";
    case Scenario::Highest:
        return "highest";
    }
    return "";
}

QString sourceName(int i)
{
    return QStringLiteral("IMG_%1.JPG").arg(i + 1, 6, 10, QLatin1Char('0'));
}

QString seriesName(int number)
{
    return QStringLiteral("Holiday%1.JPG").arg(number, 6, 10, QLatin1Char('0'));
}

// The number file i ends with in each scenario, started at 1.
int finalNumber(Scenario scenario, int i)
{
    switch (scenario) {
    case Scenario::None:
        return i + 1;
    case Scenario::Next:
        return 2 * i + 1; // the even numbers are taken
    case Scenario::Highest:
        return i + 2; // 1 is taken, then each file climbs one above the one before
    }
    return 0;
}

// A fresh folder with the batch's sources and what the scenario puts beside them.
struct Setup
{
    QTemporaryDir dir;
    QString folder;
    QStringList names;

    Setup(const QString &base, int n, Scenario scenario)
        : dir(base + QStringLiteral("/varnoke-bench-XXXXXX"))
    {
        if (!dir.isValid()) {
            throw BenchFailure("cannot make a folder in " + base.toStdString());
        }
        folder = dir.path();
        const QString prefix = folder + QLatin1Char('/');
        names.reserve(n);
        for (int i = 0; i < n; ++i) {
            names << sourceName(i);
            touch(QFile::encodeName(prefix + names.back()));
        }
        if (scenario == Scenario::Next) {
            for (int i = 1; i <= n; ++i)
                touch(QFile::encodeName(prefix + seriesName(2 * i)));
        } else if (scenario == Scenario::Highest) {
            touch(QFile::encodeName(prefix + seriesName(1)));
        }
    }

    bool verify(Scenario scenario) const
    {
        const QString prefix = folder + QLatin1Char('/');
        for (int i = 0; i < names.size(); ++i) {
            if (QFile::exists(prefix + names[i])
                || !QFile::exists(prefix + seriesName(finalNumber(scenario, i))))
                return false;
        }
        return true;
    }
};

// The new folders are written out, so that no write-back of the set-up runs during a timing,
// and the index starts empty.
void settle()
{
    ::sync();
    platform::programIndex().clear();
}

double seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

RenameSettings settingsFor(Scenario scenario);

double runEngine(Setup &setup, Scenario scenario, platform::DirectoryIndex &index)
{
    const RenameSettings options = settingsFor(scenario);

    const auto start = Clock::now();
    RenameEngine engine(index);
    engine.beginBatch(setup.folder, setup.names);
    qint32 number = 1;
    for (const QString &name : std::as_const(setup.names))
        engine.renameFile(options, setup.folder, name, number);
    const auto end = Clock::now();
    return seconds(start, end);
}

RenameSettings settingsFor(Scenario scenario)
{
    RenameSettings settings;
    settings.stub = QStringLiteral("Holiday");
    settings.digits = 6;
    settings.increment = scenario == Scenario::Highest ? 0 : 1;
    settings.policy = scenario == Scenario::Highest ? DuplicatePolicy::FindHighestFree
                                                    : DuplicatePolicy::NextAvailable;
    return settings;
}

// The plan of the batch, checked against what the batch will do.
double runPlan(Setup &setup, Scenario scenario, bool *right)
{
    const RenameSettings options = settingsFor(scenario);
    const auto start = Clock::now();
    const QList<RenameOutcome> plan = RenameEngine::plan(options, setup.folder, setup.names, 1);
    const auto end = Clock::now();
    *right = plan.size() == setup.names.size();
    for (qsizetype i = 0; *right && i < plan.size(); ++i)
        *right = plan[i].renamed() && plan[i].newName == seriesName(finalNumber(scenario, int(i)));
    return seconds(start, end);
}

double runPlain(Setup &setup, Scenario scenario)
{
    // The same renames, with every path already spelled out as bytes.
    std::vector<std::string> from, to;
    const QString prefix = setup.folder + QLatin1Char('/');
    for (int i = 0; i < setup.names.size(); ++i) {
        from.push_back(QFile::encodeName(prefix + setup.names[i]).toStdString());
        to.push_back(
            QFile::encodeName(prefix + seriesName(finalNumber(scenario, i))).toStdString());
    }
    const auto start = Clock::now();
    for (size_t i = 0; i < from.size(); ++i) {
        if (::renameat2(AT_FDCWD, from[i].c_str(), AT_FDCWD, to[i].c_str(), RENAME_NOREPLACE) != 0)
            std::perror(from[i].c_str());
    }
    const auto end = Clock::now();
    return seconds(start, end);
}

double runMoveFile(Setup &setup, Scenario scenario)
{
    QStringList from, to;
    const QString prefix = setup.folder + QLatin1Char('/');
    for (int i = 0; i < setup.names.size(); ++i) {
        from << prefix + setup.names[i];
        to << prefix + seriesName(finalNumber(scenario, i));
    }
    const auto start = Clock::now();
    for (qsizetype i = 0; i < from.size(); ++i)
        platform::MoveFileA(from[i], to[i]);
    const auto end = Clock::now();
    return seconds(start, end);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

struct Result
{
    QString label;
    QString system;
    QString scenario;
    int size;
    double engine;
    double ratio;
};

} // namespace

int benchMain(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QList<int> sizes{1000, 10000, 100000};
    int reps = 0;
    QStringList systems{QStringLiteral("tmpfs"), QStringLiteral("disk")};
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--sizes")) {
            sizes.clear();
            for (const QString &size : args[i + 1].split(QLatin1Char(',')))
                sizes << size.toInt();
        } else if (args[i] == QLatin1String("--reps")) {
            reps = args[i + 1].toInt();
        } else if (args[i] == QLatin1String("--fs")) {
            systems = args[i + 1].split(QLatin1Char(','));
        }
    }

    std::vector<Result> results;
    for (const QString &system : std::as_const(systems)) {
        const QString base
            = system == QLatin1String("tmpfs") ? QStringLiteral("/dev/shm") : QDir::tempPath();
        for (const int n : std::as_const(sizes)) {
            for (const Scenario scenario : {Scenario::None, Scenario::Next, Scenario::Highest}) {
                const int runs = reps > 0 ? reps : (n >= 100000 ? 3 : 5);
                std::vector<double> engine, unwatched, plain, moveFile, plan;
                for (int run = 0; run < runs; ++run) {
                    // One folder at a time, made, written out and removed again around its
                    // timing, so that a million files fit the inodes of a tmpfs.
                    const auto wrong = [&](const char *what) {
                        std::fprintf(stderr, "%s/%s/%d/%s: wrong result\n", what,
                                     scenarioName(scenario), n, qPrintable(system));
                        return 1;
                    };
                    {
                        Setup forEngine(base, n, scenario);
                        settle();
                        engine.push_back(runEngine(forEngine, scenario, platform::programIndex()));
                        if (!forEngine.verify(scenario))
                            return wrong("engine");
                    }
                    {
                        Setup forUnwatched(base, n, scenario);
                        settle();
                        platform::DirectoryIndex stampsOnly(
                            platform::DirectoryIndex::Watching::StampsOnly);
                        unwatched.push_back(runEngine(forUnwatched, scenario, stampsOnly));
                        if (!forUnwatched.verify(scenario))
                            return wrong("engine without watch");
                    }
                    {
                        Setup forPlain(base, n, scenario);
                        settle();
                        bool planRight = false;
                        plan.push_back(runPlan(forPlain, scenario, &planRight));
                        if (!planRight)
                            return wrong("plan");
                        platform::programIndex().clear();
                        plain.push_back(runPlain(forPlain, scenario));
                    }
                    {
                        Setup forMoveFile(base, n, scenario);
                        settle();
                        moveFile.push_back(runMoveFile(forMoveFile, scenario));
                    }
                }
                const double e = median(engine), u = median(unwatched), p = median(plain),
                             m = median(moveFile), planned = median(plan);
                const QString label = QStringLiteral("%1/%2/%3")
                                          .arg(QLatin1String(scenarioName(scenario)))
                                          .arg(n)
                                          .arg(system);
                std::printf("%-22s engine %9.1f ms (%6.2f us/file, %.2fx plain loop)  engine "
                            "without folder watch %9.1f ms (%.2fx plain loop)  plain loop %9.1f ms "
                            "(%6.2f us/file)  bare MoveFileA loop %9.1f ms (%.2fx plain loop)  "
                            "plan %8.1f ms\n",
                            qPrintable(label), e * 1e3, e * 1e6 / n, e / p, u * 1e3, u / p, p * 1e3,
                            p * 1e6 / n, m * 1e3, m / p, planned * 1e3);
                std::fflush(stdout);
                results.push_back(
                    {label, system, QLatin1String(scenarioName(scenario)), n, e, e / p});
            }
        }
    }
    for (const Result &result : results)
        std::printf("engine/%s: %.2fx plain loop\n", qPrintable(result.label), result.ratio);
    for (const Result &large : results) {
        if (large.size != 1000000)
            continue;
        for (const Result &small : results) {
            if (small.size == 100000 && small.system == large.system
                && small.scenario == large.scenario)
                std::printf("engine/%s/%s: t(1000000) / t(100000) = %.1f\n",
                            qPrintable(large.scenario), qPrintable(large.system),
                            large.engine / small.engine);
        }
    }
    return 0;
}

int main(int argc, char **argv)
{
    return runBench([&] { return benchMain(argc, argv); });
}
