// The preview window over a batch of N files, shown, timed where a big batch could make it
// stall:
//   first   a new window: the plan set, the columns sized and the table painted
//   update  a new plan on the open window (as at each change of an option): the model reset,
//           the counts line, the layout and one paint, until the event queue is idle
//   page    one page down the table, painted; a jump to the end, painted
// The plans are built in memory (a mix of renamed, raised, replacing and refused files), so
// nothing here touches the disk. It uses the platform it is given, offscreen when none is:
//   bench_preview [--rows 100000] [--reps 15]
//   DISPLAY=:98 QT_QPA_PLATFORM=xcb bench_preview
// The figures are the median, the fastest and the slowest of the repetitions.

#include "preview/frmpreview.h"
#include "preview/planmodel.h"

#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QTableView>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

struct Figures
{
    std::vector<double> values;

    void print(const char *what) const
    {
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        const size_t mid = v.size() / 2;
        const double median = v.size() % 2 ? v[mid] : (v[mid - 1] + v[mid]) / 2;
        std::printf("  %-34s median %8.2f ms   min %8.2f   max %8.2f   (%zu reps)\n", what, median,
                    v.front(), v.back(), v.size());
    }
};

struct Batch
{
    QStringList names;
    QList<RenameOutcome> outcomes;
};

// N files of a batch with the stub `stub`: one in 50 passes a taken number, one in 200 replaces
// a file for good, one in 500 is refused.
Batch batchOf(int rows, const QString &stub)
{
    Batch batch;
    batch.names.reserve(rows);
    batch.outcomes.reserve(rows);
    for (int i = 0; i < rows; ++i) {
        batch.names << QStringLiteral("IMG_%1.JPG").arg(i + 1, 6, 10, QLatin1Char('0'));
        RenameOutcome o;
        o.status = RenameStatus::Renamed;
        o.newName = stub + QString::number(i + 1).rightJustified(6, u'0') + u".JPG";
        o.folder = QStringLiteral("/home/user/Pictures/2024");
        if (i % 50 == 7) {
            o.numberRaised = true;
            o.raisedFrom = i;
        }
        if (i % 200 == 11)
            o.replaced = o.newName;
        if (i % 500 == 13)
            o.status = RenameStatus::NameTakenByBatch;
        batch.outcomes << o;
    }
    return batch;
}

// Until the window is on the screen (at once offscreen; a round trip to the X server on xcb).
void exposed(QWidget *window)
{
    const auto until = Clock::now() + std::chrono::seconds(5);
    while (!(window->windowHandle() && window->windowHandle()->isExposed()) && Clock::now() < until)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

void settle(QTableView *table)
{
    QCoreApplication::processEvents();
    table->viewport()->repaint();
    QCoreApplication::processEvents();
}

int argument(int argc, char **argv, const char *name, int fallback)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0)
            return std::atoi(argv[i + 1]);
    }
    return fallback;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argument(argc, argv, "--rows", 100000);
    const int reps = std::max(1, argument(argc, argv, "--reps", 15));

    const Batch batches[]
        = {batchOf(rows, QStringLiteral("Holiday")), batchOf(rows, QStringLiteral("Summer "))};
    std::printf("preview/%d rows on %s:\n", rows, qPrintable(QGuiApplication::platformName()));

    Figures first;
    for (int rep = 0; rep < reps; ++rep) {
        const auto t0 = Clock::now();
        frmPreview preview;
        preview.resize(1000, 700);
        preview.show();
        preview.setPlan(batches[0].names, batches[0].outcomes, QStringLiteral("../2024"));
        exposed(&preview);
        settle(preview.tblPlan);
        first.values.push_back(ms(t0, Clock::now()));
    }

    frmPreview preview;
    preview.resize(1000, 700);
    preview.show();
    preview.setPlan(batches[1].names, batches[1].outcomes);
    exposed(&preview);
    settle(preview.tblPlan);

    Figures update;
    Figures modelOnly;
    Figures page;
    Figures end;
    QScrollBar *bar = preview.tblPlan->verticalScrollBar();
    for (int rep = 0; rep < reps; ++rep) {
        const Batch &batch = batches[rep % 2];
        bar->setValue(0);
        settle(preview.tblPlan);

        const auto t0 = Clock::now();
        preview.setPlan(batch.names, batch.outcomes);
        settle(preview.tblPlan);
        update.values.push_back(ms(t0, Clock::now()));

        const auto m0 = Clock::now();
        preview.model()->setPlan(batch.names, batch.outcomes);
        modelOnly.values.push_back(ms(m0, Clock::now()));
        settle(preview.tblPlan);

        for (int p = 0; p < 5; ++p) {
            const auto p0 = Clock::now();
            bar->setValue(bar->value() + bar->pageStep());
            settle(preview.tblPlan);
            page.values.push_back(ms(p0, Clock::now()));
        }
        const auto e0 = Clock::now();
        bar->setValue(bar->maximum());
        settle(preview.tblPlan);
        end.values.push_back(ms(e0, Clock::now()));
    }
    if (preview.model()->rowCount() != rows) {
        std::fprintf(stderr, "the table shows %d of %d rows\n", preview.model()->rowCount(), rows);
        return 1;
    }

    first.print("first plan in a new window");
    update.print("new plan on the open window");
    modelOnly.print("model reset alone");
    page.print("one page down");
    end.print("jump to the last row");
    std::printf("  counts: %s\n", qPrintable(preview.lblCounts->text()));
    return 0;
}
