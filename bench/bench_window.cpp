// The main window offscreen, timed where a big folder could make it freeze:
//   list    pointing the folder tree at a folder of N files (the file list reads and shows it,
//           painted once) and then Ctrl+A selecting all of them
//   batch   the Rename button over M selected files, list re-read and histories included,
//           beside the rename engine alone over the same names in the same kind of folder
//   interact  with the N files listed and selected, each from the user's input to the paint
//           that shows its effect: a Ctrl+click in the list (to the list and the status line
//           painted), a key in New name (to the status line painted with its new text), a key in
//           the mask (to the list and the status line painted), the preview opened (to its
//           table painted with every row) and the preview following a key in New name (to its
//           table and the status line painted with the new names)
// Every batch starts from a freshly made folder left alone for a moment first (the folder
// index does not trust a folder changed within the last second). The figures are medians.
//
// Usage: bench_window [--list 100000] [--batch 10000] [--reps N] [--fs tmpfs|disk]
//            [--cases list,interact,batch]

#include "batch/batchrunner.h"
#include "benchfiles.h"
#include "mainwindow/frmrename.h"
#include "platform/files/directoryindex.h"
#include "platform/forms/combobox.h"
#include "platform/forms/filelistbox.h"
#include "platform/forms/foldertreeview.h"
#include "platform/forms/textbox.h"
#include "preview/frmpreview.h"
#include "preview/planmodel.h"
#include "rename/renameengine.h"
#include "support/windowcontrols.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <map>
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

// The time from the user's input to the start of the paint that shows its effect: for each
// watched widget its first paint at which its condition holds, and of those the last; the events
// run as the window's event loop runs them. A negative time when that did not come within five
// seconds.
class PaintWatch : public QObject
{
public:
    using Shown = std::function<bool()>;
    explicit PaintWatch(std::vector<std::pair<QWidget *, Shown>> widgets)
        : m_widgets(std::move(widgets))
    {
        for (const auto &watched : m_widgets)
            watched.first->installEventFilter(this);
    }
    PaintWatch(const std::vector<QWidget *> &widgets, const Shown &shown)
        : PaintWatch(alike(widgets, shown))
    { }
    ~PaintWatch() override
    {
        for (const auto &watched : m_widgets)
            watched.first->removeEventFilter(this);
    }
    PaintWatch(const PaintWatch &) = delete;
    PaintWatch &operator=(const PaintWatch &) = delete;

    // Runs `act` (the user's input) and waits for the paints.
    double time(const std::function<void()> &act)
    {
        m_painted.clear();
        const auto start = Clock::now();
        m_start = start;
        act();
        while (m_painted.size() < m_widgets.size() && seconds(start, Clock::now()) < 5)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // What else the change queued runs before the next input.
        QCoreApplication::processEvents();
        if (m_painted.size() < m_widgets.size())
            return -1;
        Clock::time_point last = start;
        for (const auto &[widget, at] : m_painted)
            last = std::max(last, at);
        return seconds(start, last);
    }

    // After time(): when `widget` alone was painted, or a negative time.
    double paintedAfter(QWidget *widget) const
    {
        const auto at = m_painted.find(widget);
        return at == m_painted.end() ? -1 : seconds(m_start, at->second);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_painted.count(watched)) {
            for (const auto &[widget, shown] : m_widgets) {
                if (widget == watched && shown())
                    m_painted[watched] = Clock::now();
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static std::vector<std::pair<QWidget *, Shown>> alike(const std::vector<QWidget *> &widgets,
                                                          const Shown &shown)
    {
        std::vector<std::pair<QWidget *, Shown>> all;
        all.reserve(widgets.size());
        for (QWidget *w : widgets)
            all.emplace_back(w, shown);
        return all;
    }

    std::vector<std::pair<QWidget *, Shown>> m_widgets;
    std::map<QObject *, Clock::time_point> m_painted;
    Clock::time_point m_start;
};

void printFigures(const char *what, const std::vector<double> &values, const char *note = "")
{
    std::vector<double> v = values;
    std::sort(v.begin(), v.end());
    if (v.empty())
        return;
    if (v.front() < 0) {
        std::printf("  %-40s never painted within 5 s in %d of %zu\n", what,
                    int(std::count_if(v.begin(), v.end(), [](double x) { return x < 0; })),
                    v.size());
        return;
    }
    std::printf("  %-40s median %7.1f ms  min %7.1f  max %7.1f  (%zu)%s\n", what, median(v) * 1e3,
                v.front() * 1e3, v.back() * 1e3, v.size(), note);
}

// The interactions over `folder`, listed in the window with all its files selected; `reps`
// rounds, each taking every interaction once, in turn.
int timeInteractions(frmRename &window, const QString &folder, int files, int reps)
{
    platform::FileListBox *list = filFiles(window);
    QLabel *status = lblStatus(window);
    platform::ComboBox *stub = cmbStub(window);
    platform::ComboBox *mask = cmbMask(window);
    stub->setText(QStringLiteral("Holiday"));
    txtDigits(window)->setText(QStringLiteral("6"));
    mask->setText(QStringLiteral("*.JPG"));
    FolderTreeview1(window)->setSelectedPath(folder);
    settleTree(window, folder);
    const auto selectAll = [&] {
        int keyCode = 65;
        int shift = 2;
        window.filFiles_KeyUp(keyCode, shift);
        // The status line tells the selection before the next input.
        const QString all = QLocale().toString(files);
        QElapsedTimer waited;
        waited.start();
        while (!status->text().startsWith(all + QStringLiteral(" of ")) && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::processEvents();
    };
    std::map<std::string, std::vector<double>> figures;
    QString before;
    const auto changed = [&] { return status->text() != before; };
    // The list's first paint after the input, and the status line's once it tells the change.
    PaintWatch listAndLine({{list->viewport(), [] { return true; }}, {status, changed}});
    window.mnuViewPreview_Click();
    window.preview()->close();
    QCoreApplication::processEvents();
    for (int run = 0; run < reps; ++run) {
        selectAll();
        if (list->selectedCount() != files) {
            std::fprintf(stderr, "the list shows %d of %d files\n", int(list->selectedCount()),
                         files);
            return 1;
        }
        QCoreApplication::processEvents();
        // A Ctrl+click takes one file out of the selection, another puts it back.
        const QPoint at = list->visualRect(list->model()->index(2, 0)).center();
        for (int click = 0; click < 2; ++click) {
            before = status->text();
            figures["list: Ctrl+click"].push_back(listAndLine.time([&] {
                QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, at);
            }));
            figures["list: Ctrl+click, the list alone"].push_back(
                listAndLine.paintedAfter(list->viewport()));
        }
        // A key in New name, then Backspace: the field painted with it, and the status line
        // painted naming the first new name.
        for (const Qt::Key key : {Qt::Key_X, Qt::Key_Backspace}) {
            const QString typed
                = key == Qt::Key_X ? QStringLiteral("Holidayx") : QStringLiteral("Holiday");
            const auto typedIn = [&] { return stub->lineEdit()->text() == typed; };
            const auto named = [&] {
                return status->text().contains(QString(typed + QStringLiteral("000001")));
            };
            PaintWatch both({{stub->lineEdit(), typedIn}, {status, named}});
            const double painted = both.time([&] { QTest::keyClick(stub->lineEdit(), key); });
            figures["New name key: field"].push_back(both.paintedAfter(stub->lineEdit()));
            figures["New name key: and status line named"].push_back(painted);
        }
        // A key in the mask and Backspace, each over all files selected: the list is read again
        // and shown with nothing selected.
        for (const Qt::Key key : {Qt::Key_Asterisk, Qt::Key_Backspace}) {
            selectAll();
            before = status->text();
            figures["mask key: list and status line"].push_back(
                listAndLine.time([&] { QTest::keyClick(mask->lineEdit(), key); }));
            figures["mask key: the list alone"].push_back(
                listAndLine.paintedAfter(list->viewport()));
            figures["mask key: the status line alone"].push_back(listAndLine.paintedAfter(status));
        }
        selectAll();
        // The preview opened again (it was made, shown and closed once before the first round),
        // then following a key in New name.
        {
            frmPreview *preview = window.preview();
            QTableView *table = preview->tblPlan;
            PaintWatch opened({table->viewport()},
                              [&] { return preview->model()->rowCount() == files; });
            figures["preview: open"].push_back(opened.time([&] { window.mnuViewPreview_Click(); }));
            QString first;
            PaintWatch followed({table->viewport(), status}, [&] {
                return preview->model()->rowCount() == files
                    && preview->model()->index(0, PlanModel::NewNameColumn).data().toString()
                    != first
                    && status->text() != before;
            });
            for (const Qt::Key key : {Qt::Key_X, Qt::Key_Backspace}) {
                before = status->text();
                first = preview->model()->index(0, PlanModel::NewNameColumn).data().toString();
                figures["preview: follows a New name key"].push_back(
                    followed.time([&] { QTest::keyClick(stub->lineEdit(), key); }));
            }
            preview->close();
            QCoreApplication::processEvents();
        }
    }
    std::printf("interact/%d: %d rounds\n", files, reps);
    for (const auto &[what, values] : figures)
        printFigures(what.c_str(), values);
    std::fflush(stdout);
    return 0;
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
    QString cases = QStringLiteral("list,interact,batch");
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
        else if (args[i] == QLatin1String("--cases"))
            cases = args[i + 1];
    }
    const QString base
        = system == QLatin1String("tmpfs") ? QStringLiteral("/dev/shm") : QDir::tempPath();

    frmRename window;
    window.show();
    QCoreApplication::processEvents();
    QTemporaryDir empty(base + QStringLiteral("/varnoke-bench-XXXXXX"));

    const QStringList asked = cases.split(u',');
    if (asked.contains(QLatin1String("list")) || asked.contains(QLatin1String("interact"))) {
        Folder big(base, listSize);
        settle();
        if (asked.contains(QLatin1String("interact"))) {
            if (const int failed = timeInteractions(window, big.path, listSize, reps))
                return failed;
        }
        if (asked.contains(QLatin1String("list"))) {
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
    }

    if (!asked.contains(QLatin1String("batch")))
        return 0;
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
