// The main window on whatever display it is given (Xvfb), asked to repaint every 10 ms while a
// batch moves N files into another folder and while Undo Last Batch puts them back: the longest
// time between two paints in each, beside the time the batch and the undo took. A window that
// runs its work from its event loop in short slices keeps painting; one that does the whole
// job inside a handler paints nothing until the handler returns.
//
// Usage: bench_paintgaps [--files 100000] [--reps 3] [--from DIR] [--to DIR]
//   --from and --to are the folders the files are made in and moved to (default both under
//   /dev/shm; put --to on another file system for a move that copies).

#include "benchfiles.h"
#include "mainwindow/frmrename.h"
#include "platform/files/directoryindex.h"
#include "platform/forms/checkbox.h"
#include "platform/forms/combobox.h"
#include "platform/forms/filelistbox.h"
#include "platform/forms/foldertreeview.h"
#include "platform/forms/textbox.h"
#include "support/windowcontrols.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

// The longest time between two paints of any widget while it is on.
class PaintGaps : public QObject
{
public:
    void start()
    {
        m_clock.start();
        m_last = 0;
        m_longest = 0;
        m_paints = 0;
        m_on = true;
    }
    // Ends the measure, the end counting as a paint.
    void stop()
    {
        note();
        m_on = false;
    }
    qint64 longest() const { return m_longest; }
    qint64 elapsed() const { return m_clock.elapsed(); }
    int paints() const { return m_paints; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_on && event->type() == QEvent::Paint)
            note();
        return QObject::eventFilter(watched, event);
    }

private:
    void note()
    {
        const qint64 now = m_clock.elapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
        ++m_paints;
    }

    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    int m_paints = 0;
    bool m_on = false;
};

// Runs events until `done` answers true.
template<typename Done>
void waitFor(Done done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

qsizetype countIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden).size();
}

struct Round
{
    qint64 batchMs = 0, batchGap = 0, undoMs = 0, undoGap = 0;
};

Round runRound(frmRename &window, PaintGaps &gaps, const QString &from, const QString &to,
               int files)
{
    QTemporaryDir source(from + QStringLiteral("/varnoke-paint-XXXXXX"));
    QTemporaryDir target(to + QStringLiteral("/varnoke-paint-XXXXXX"));
    if (!source.isValid() || !target.isValid())
        throw BenchFailure("cannot make the folders");
    for (int i = 0; i < files; ++i)
        touch(QFile::encodeName(
            source.path() + QStringLiteral("/IMG_%1.JPG").arg(i + 1, 6, 10, QLatin1Char('0'))));
    ::sync();
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    platform::programIndex().clear();

    FolderTreeview1(window)->setSelectedPath(source.path());
    auto *list = filFiles(window);
    waitFor([&] { return list->Path() == source.path() && list->ListCount() == files; });
    int keyCode = 65;
    int shift = 2;
    window.filFiles_KeyUp(keyCode, shift);
    cmbStub(window)->setText(QStringLiteral("Moved"));
    chkMove(window)->setValue(1);
    cmbTarget(window)->setText(target.path());
    auto *status = lblStatus(window);

    Round round;
    QTimer ticks;
    ticks.setInterval(10);
    QObject::connect(&ticks, &QTimer::timeout, &window, [&window] { window.update(); });
    ticks.start();

    status->setText(QString());
    gaps.start();
    cmdRename(window)->click();
    // The status line tells the end; the folders are counted after it, not while it runs.
    waitFor([&] { return !status->text().isEmpty(); });
    gaps.stop();
    round.batchMs = gaps.elapsed();
    round.batchGap = gaps.longest();
    if (countIn(target.path()) != files)
        throw BenchFailure("the batch did not move every file");

    status->setText(QString());
    gaps.start();
    window.mnuFileUndo_Click();
    waitFor([&] { return !status->text().isEmpty(); });
    gaps.stop();
    round.undoMs = gaps.elapsed();
    round.undoGap = gaps.longest();
    ticks.stop();
    if (countIn(source.path()) != files || countIn(target.path()) != 0)
        throw BenchFailure("the undo did not put every file back");
    chkMove(window)->setValue(0);
    FolderTreeview1(window)->setSelectedPath(from);
    return round;
}

std::pair<qint64, qint64> spread(std::vector<qint64> values)
{
    std::sort(values.begin(), values.end());
    return {values.front(), values.back()};
}

int benchMain(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/config")));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(home.path() + QStringLiteral("/xdg")));
    qputenv("XDG_STATE_HOME", QFile::encodeName(home.path() + QStringLiteral("/state")));

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Varnoke"));
    int files = 100000;
    int reps = 3;
    QString from = QStringLiteral("/dev/shm");
    QString to = from;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--files"))
            files = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--reps"))
            reps = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--from"))
            from = args[i + 1];
        else if (args[i] == QLatin1String("--to"))
            to = args[i + 1];
    }

    frmRename window;
    window.show();
    PaintGaps gaps;
    app.installEventFilter(&gaps);
    waitFor([&] { return window.isVisible(); });

    std::vector<qint64> batchMs, batchGap, undoMs, undoGap;
    for (int run = 0; run < reps; ++run) {
        const Round r = runRound(window, gaps, from, to, files);
        std::printf("round %d: batch %lld ms, longest gap %lld ms; undo %lld ms, longest gap "
                    "%lld ms\n",
                    run + 1, qint64(r.batchMs), qint64(r.batchGap), qint64(r.undoMs),
                    qint64(r.undoGap));
        std::fflush(stdout);
        batchMs.push_back(r.batchMs);
        batchGap.push_back(r.batchGap);
        undoMs.push_back(r.undoMs);
        undoGap.push_back(r.undoGap);
    }
    const auto [bm0, bm1] = spread(batchMs);
    const auto [bg0, bg1] = spread(batchGap);
    const auto [um0, um1] = spread(undoMs);
    const auto [ug0, ug1] = spread(undoGap);
    std::printf("move of %d files %s -> %s, %d rounds: batch %lld-%lld ms, longest gap %lld-%lld "
                "ms; undo %lld-%lld ms, longest gap %lld-%lld ms\n",
                files, qPrintable(from), qPrintable(to), reps, qint64(bm0), qint64(bm1),
                qint64(bg0), qint64(bg1), qint64(um0), qint64(um1), qint64(ug0), qint64(ug1));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return runBench([&] { return benchMain(argc, argv); });
}
