// The file list pointed at a folder of 100,000 files: filling it (reading, sorting and inserting
// the names), filling it and painting it on a shown window, and selecting every entry with
// Ctrl+A and reading the selection back as the batch does; a refresh of the filled list (as after
// a batch) and a change of its mask (as at each keystroke). Runs offscreen.

#include "platform/forms/filelistbox.h"
#include "platform/forms/sendmessage.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <map>
#include <memory>
#include <unistd.h>

using namespace platform;

namespace {

// One folder of `count` empty files in a shuffled naming order, created once per size.
QString folderOf(int count)
{
    static std::map<int, std::unique_ptr<QTemporaryDir>> folders;
    std::unique_ptr<QTemporaryDir> &dir = folders[count];
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>(QDir::tempPath()
                                              + QStringLiteral("/varnoke-bench-XXXXXX"));
        for (int i = 0; i < count; ++i) {
            const int n = int((qint64(i) * 7919) % count);
            const QString name
                = (n % 3 ? QStringLiteral("IMG_%1.JPG") : QStringLiteral("img_%1.jpg"))
                      .arg(n, 6, 10, QLatin1Char('0'));
            const int fd = ::open(QFile::encodeName(dir->filePath(name)).constData(),
                                  O_CREAT | O_WRONLY, 0644);
            if (fd < 0)
                std::fprintf(stderr, "cannot create %s\n", qPrintable(name));
            else
                ::close(fd);
        }
    }
    return dir->path();
}

void BM_Fill(benchmark::State &state)
{
    const QString folder = folderOf(int(state.range(0)));
    FileListBox list;
    for (auto _ : state) {
        list.setPath(folder);
        benchmark::DoNotOptimize(list.ListCount());
    }
    state.counters["entries"] = list.ListCount();
}

// What the window does after a batch (Refresh) and at each keystroke in the mask (Pattern).
void BM_Refresh(benchmark::State &state)
{
    const QString folder = folderOf(int(state.range(0)));
    FileListBox list;
    list.setPath(folder);
    for (auto _ : state) {
        list.Refresh();
        benchmark::DoNotOptimize(list.ListCount());
    }
}

void BM_Mask(benchmark::State &state)
{
    const QString folder = folderOf(int(state.range(0)));
    FileListBox list;
    list.setPath(folder);
    const QString masks[] = {QStringLiteral("I*"), QStringLiteral("IMG*"), QStringLiteral("*")};
    int next = 0;
    for (auto _ : state) {
        list.setPattern(masks[next++ % 3]);
        benchmark::DoNotOptimize(list.ListCount());
    }
}

void BM_FillAndPaint(benchmark::State &state)
{
    const QString folder = folderOf(int(state.range(0)));
    FileListBox list;
    list.resize(248, 132);
    list.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        list.setPath(folder);
        list.repaint();
        QCoreApplication::processEvents();
    }
}

void BM_SelectAll(benchmark::State &state)
{
    const QString folder = folderOf(int(state.range(0)));
    FileListBox list;
    list.setPath(folder);
    list.show();
    QCoreApplication::processEvents();
    QList<qint32> rows;
    for (auto _ : state) {
        list.clearSelection();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
        QCoreApplication::sendEvent(&list, &press);
        const qint32 count = SendMessageA(&list, LB_GETSELCOUNT, 0, 0);
        SendMessageA(&list, LB_GETSELITEMS, count, &rows);
        QCoreApplication::processEvents();
    }
    state.counters["selected"] = double(rows.size());
}

} // namespace

BENCHMARK(BM_Fill)->Arg(100)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Refresh)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mask)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillAndPaint)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectAll)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
