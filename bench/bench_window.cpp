// The main window offscreen, timed where a big folder could make it freeze:
//   list    pointing the folder tree at a folder of N files (the file list reads and shows it,
//           painted once) and then Ctrl+A selecting all of them
//   batch   the Rename button over M selected files, list re-read and histories included,
//           beside the rename engine alone over the same names in the same kind of folder
// Every batch starts from a freshly made folder left alone for a moment first (the folder
// index does not trust a folder changed within the last second). The figures are medians.
//
// Usage: bench_window [--list 100000] [--batch 10000] [--reps N] [--fs tmpfs|disk]

#include "batch/batchrunner.h"
#include "benchfiles.h"
#include "mainwindow/frmrename.h"
#include "platform/files/directoryindex.h"
#include "platform/forms/combobox.h"
#include "platform/forms/filelistbox.h"
#include "platform/forms/foldertreeview.h"
#include "platform/forms/textbox.h"
#include "rename/renameengine.h"
#include "support/windowcontrols.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

QString sourceName(int i)
{
    return QStringLiteral("IMG_%1.JPG").arg(i + 1, 6, 10, QLatin1Char('0'));
}

struct Folder
{
    QTemporaryDir dir;
    QString path;
    QStringList names;

    Folder(const QString &base, int n)
        : dir(base + QStringLiteral("/varnoke-bench-XXXXXX"))
    {
        if (!dir.isValid()) {
            throw BenchFailure("cannot make a folder in " + base.toStdString());
        }
        path = dir.path();
        names.reserve(n);
        for (int i = 0; i < n; ++i) {
            names << sourceName(i);
            touch(QFile::encodeName(path + QLatin1Char('/') + names.back()));
        }
    }

    bool renamed() const
    {
        for (int i = 0; i < names.size(); ++i) {
            const QString to = QStringLiteral("Holiday%1.JPG").arg(i + 1, 6, 10, QLatin1Char('0'));
            if (QFile::exists(path + QLatin1Char('/') + names[i])
                || !QFile::exists(path + QLatin1Char('/') + to))
                return false;
        }
        return true;
    }
};

void settle()
{
    ::sync();
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    platform::programIndex().clear();
}

// Shows the folder in the window's list and selects everything; returns the time to a painted
// full list and the time of the selection.
std::pair<double, double> showAndSelectAll(frmRename &window, const QString &folder)
{
    platform::FolderTreeview *tree = FolderTreeview1(window);
    platform::FileListBox *list = filFiles(window);
    const auto start = Clock::now();
    tree->setSelectedPath(folder);
    QCoreApplication::processEvents();
    list->repaint();
    const auto filled = Clock::now();
    int keyCode = 65;
    int shift = 2;
    window.filFiles_KeyUp(keyCode, shift);
    list->repaint();
    const auto selected = Clock::now();
    return {seconds(start, filled), seconds(filled, selected)};
}

// The tree's model catches up with the changes to the folders around the one shown (the
// benchmark makes and removes big folders beside it) by events of its own; those run before the
// timed part, and the list is pointed at the folder again should the tree have moved meanwhile.
void settleTree(frmRename &window, const QString &folder)
{
    for (int attempt = 0; attempt < 10; ++attempt) {
        QElapsedTimer quiet;
        quiet.start();
        while (quiet.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (filFiles(window)->Path() == folder && FolderTreeview1(window)->SelectedPath() == folder)
            return;
        FolderTreeview1(window)->setSelectedPath(folder);
    }
}

double runWindowBatch(frmRename &window, Folder &folder, const QString &elsewhere)
{
    FolderTreeview1(window)->setSelectedPath(elsewhere);
    showAndSelectAll(window, folder.path);
    settleTree(window, folder.path);
    int keyCode = 65;
    int shift = 2;
    window.filFiles_KeyUp(keyCode, shift);
    if (filFiles(window)->selectedCount() != folder.names.size()) {
        throw BenchFailure("the list shows " + std::to_string(filFiles(window)->selectedCount())
                           + " of " + std::to_string(folder.names.size()) + " files");
    }
    const auto start = Clock::now();
    window.cmdRename_Click();
    // A batch longer than a moment goes on from the event loop; it ends when its runner does.
    while (window.runner().isRunning())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const auto end = Clock::now();
    return seconds(start, end);
}

double runEngine(Folder &folder)
{
    RenameSettings options;
    options.stub = QStringLiteral("Holiday");
    options.digits = 6;
    const auto start = Clock::now();
    RenameEngine engine(platform::programIndex());
    engine.beginBatch(folder.path, folder.names);
    qint32 number = 1;
    for (const QString &name : std::as_const(folder.names))
        engine.renameFile(options, folder.path, name, number);
    const auto end = Clock::now();
    return seconds(start, end);
}

} // namespace

int benchMain(int argc, char **argv)
{
    // A window without a screen, and settings in a folder of the run's own.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/config")));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(home.path() + QStringLiteral("/xdg")));

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Varnoke"));
    int listSize = 100000;
    int batchSize = 10000;
    int reps = 3;
    QString system = QStringLiteral("disk");
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--list"))
            listSize = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--batch"))
            batchSize = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--reps"))
            reps = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--fs"))
            system = args[i + 1];
    }
    const QString base
        = system == QLatin1String("tmpfs") ? QStringLiteral("/dev/shm") : QDir::tempPath();

    frmRename window;
    window.show();
    QCoreApplication::processEvents();
    QTemporaryDir empty(base + QStringLiteral("/varnoke-bench-XXXXXX"));

    {
        Folder big(base, listSize);
        settle();
        std::vector<double> fill, select;
        for (int run = 0; run < reps; ++run) {
            FolderTreeview1(window)->setSelectedPath(empty.path());
            settleTree(window, empty.path());
            const auto [filled, selected] = showAndSelectAll(window, big.path);
            if (filFiles(window)->selectedCount() != listSize) {
                std::fprintf(stderr, "the list shows %d of %d files\n",
                             int(filFiles(window)->selectedCount()), listSize);
                return 1;
            }
            fill.push_back(filled);
            select.push_back(selected);
        }
        const double f = median(fill), s = median(select);
        std::printf("list/%d/%s: filled and painted %.1f ms, Ctrl+A %.1f ms, together %.1f ms "
                    "(target under 1000 ms)\n",
                    listSize, qPrintable(system), f * 1e3, s * 1e3, (f + s) * 1e3);
        std::fflush(stdout);
    }

    cmbStub(window)->setText(QStringLiteral("Holiday"));
    txtDigits(window)->setText(QStringLiteral("6"));
    std::vector<double> viaWindow, engineAlone;
    for (int run = 0; run < reps; ++run) {
        Folder forWindow(base, batchSize);
        Folder forEngine(base, batchSize);
        settle();
        viaWindow.push_back(runWindowBatch(window, forWindow, empty.path()));
        if (!forWindow.renamed()) {
            std::fprintf(stderr, "window batch: wrong result\n");
            return 1;
        }
        platform::programIndex().clear();
        engineAlone.push_back(runEngine(forEngine));
        if (!forEngine.renamed()) {
            std::fprintf(stderr, "engine batch: wrong result\n");
            return 1;
        }
    }
    const double w = median(viaWindow), e = median(engineAlone);
    std::printf("batch/%d/%s: Rename button %.1f ms, engine alone %.1f ms: %.2fx (target within "
                "2x)\n",
                batchSize, qPrintable(system), w * 1e3, e * 1e3, w / e);
    return 0;
}

int main(int argc, char **argv)
{
    return runBench([&] { return benchMain(argc, argv); });
}
