// Lookups of one name in folders of 10 and 100,000 entries: the exact spelling, another
// spelling of a present name, and an absent name; an index rebuild; an enumeration by pattern;
// and one step of a batch rename that keeps the index current through its own announcements.

#include "platform/files/directoryindex.h"
#include "platform/files/findfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <thread>
#include <unistd.h>

using namespace platform;

namespace {

QString entryName(int i)
{
    return QStringLiteral("IMG_%1.JPG").arg(i, 6, 10, QLatin1Char('0'));
}

// One folder of `count` empty files, created once per size and kept for the whole run.
QString folderOf(int count)
{
    static std::map<int, std::unique_ptr<QTemporaryDir>> folders;
    std::unique_ptr<QTemporaryDir> &dir = folders[count];
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>(QDir::tempPath()
                                              + QStringLiteral("/varnoke-bench-XXXXXX"));
        for (int i = 0; i < count; ++i) {
            QFile file(dir->filePath(entryName(i)));
            if (!file.open(QIODevice::WriteOnly))
                std::fprintf(stderr, "cannot create %s\n", qPrintable(file.fileName()));
        }
        // A folder changed within the last second is read again at each lookup, since its
        // stamp may not show a change made in the same clock step; measure the settled case.
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    }
    return dir->path();
}

void lookup(benchmark::State &state, QString (*spell)(int))
{
    const int count = int(state.range(0));
    const QString folder = folderOf(count) + QLatin1Char('/');
    programIndex().clear();
    FindFirstFileA(folder + spell(0)); // the index is built once, outside the timing
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FindFirstFileA(folder + spell(i)));
        i = (i + 7919) % count;
    }
}

void BM_FindExact(benchmark::State &state)
{
    lookup(state, entryName);
}

void BM_FindCaseVariant(benchmark::State &state)
{
    lookup(state, [](int i) { return entryName(i).toLower(); });
}

void BM_FindAbsent(benchmark::State &state)
{
    lookup(state, [](int i) { return QStringLiteral("absent_%1.jpg").arg(i); });
}

void BM_BuildIndex(benchmark::State &state)
{
    const QString folder = folderOf(int(state.range(0)));
    DirectoryIndex &index = programIndex();
    for (auto _ : state) {
        index.invalidate(folder);
        benchmark::DoNotOptimize(index.find(folder, entryName(0)));
    }
}

// One enumeration by pattern, as a search for the highest number of a series makes.
void BM_Dir(benchmark::State &state)
{
    const QString pattern = folderOf(int(state.range(0))) + QStringLiteral("/img_0000*.jpg");
    for (auto _ : state)
        benchmark::DoNotOptimize(Dir(pattern, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
}

// A rename in the folder announced to the index, then a lookup in another spelling: the step
// a batch repeats for each file. It must not read the folder again.
void BM_RenameStep(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QString folder = folderOf(count);
    DirectoryIndex &index = programIndex();
    index.clear();
    index.find(folder, entryName(0));
    const QString moved = QStringLiteral("Renamed.jpg");
    int i = 0;
    for (auto _ : state) {
        const QString name = entryName(i);
        const QString from = folder + QLatin1Char('/') + name;
        const QString to = folder + QLatin1Char('/') + moved;
        if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData())
            != 0) {
            state.SkipWithError("rename failed");
            break;
        }
        index.noteRemoved(folder, name);
        index.noteAdded(folder, moved);
        benchmark::DoNotOptimize(FindFirstFileA(folder + QStringLiteral("/RENAMED.JPG")));
        std::rename(QFile::encodeName(to).constData(), QFile::encodeName(from).constData());
        index.noteRemoved(folder, moved);
        index.noteAdded(folder, name);
        i = (i + 7919) % count;
    }
}

} // namespace

BENCHMARK(BM_FindExact)->Arg(10)->Arg(100000);
BENCHMARK(BM_FindCaseVariant)->Arg(10)->Arg(100000);
BENCHMARK(BM_FindAbsent)->Arg(10)->Arg(100000);
BENCHMARK(BM_BuildIndex)->Arg(10)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dir)->Arg(10)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenameStep)->Arg(10)->Arg(100000);

BENCHMARK_MAIN();
