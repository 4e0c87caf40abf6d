// The program's real window, started as the program starts it, on the items of the command line,
// and driven as a user would drive it, for the tests that watch a whole run from outside (a batch
// killed half way, the desktop's message after it, a window on Wayland):
//
//   drive_window rename NAME ITEM...   types NAME into the name box and presses Enter, which
//                                      presses Rename; a window opened on items then closes
//                                      after its batch, and the program ends as it ends then
//   drive_window quit [ITEM...]        quits as soon as the window is up, which closes it as
//                                      the user would and saves what a close saves
//   drive_window time [ITEM...]        the same, and prints first how long the start-up took
//                                      from main() to the window shown, in milliseconds
//
// The items reach the window exactly as the system passed them, as the program's own do.
#include "app/startup.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

int usage()
{
    std::fputs("usage: drive_window rename NAME ITEM...\n"
               "       drive_window quit [ITEM...]\n"
               "       drive_window time [ITEM...]\n",
               stderr);
    return 2;
}

// The name box has the focus and its text selected in a window opened on items: what is typed
// replaces the text, and Enter presses the window's default button, Rename.
void typeNameAndPressEnter(QWidget &window, const QString &name)
{
    auto *box = window.findChild<QComboBox *>(QStringLiteral("cmbStub"));
    QLineEdit *edit = box ? box->lineEdit() : nullptr;
    if (!edit) {
        std::fputs("drive_window: the window has no name box\n", stderr);
        QCoreApplication::exit(3);
        return;
    }
    edit->selectAll();
    QTest::keyClicks(edit, name);
    QTest::keyClick(edit, Qt::Key_Return);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 2)
        return usage();
    const auto started = std::chrono::steady_clock::now();
    const bool renaming = std::strcmp(argv[1], "rename") == 0;
    const bool timing = std::strcmp(argv[1], "time") == 0;
    if (!renaming && !timing && std::strcmp(argv[1], "quit") != 0)
        return usage();
    if (renaming && argc < 4)
        return usage();
    const int skipped = renaming ? 2 : 1; // the action, and the name where there is one
    const QString name = renaming ? QString::fromLocal8Bit(argv[2]) : QString();

    // The program's name, then the items.
    std::vector<char *> items{argv[0]};
    items.insert(items.end(), argv + 1 + skipped, argv + argc);
    items.push_back(nullptr);

    return runWindow(int(items.size()) - 1, items.data(), [=](QWidget &window) {
        if (timing) {
            const auto shown = std::chrono::steady_clock::now();
            std::printf("%lld\n",
                        static_cast<long long>(
                            std::chrono::duration_cast<std::chrono::milliseconds>(shown - started)
                                .count()));
            std::fflush(stdout);
        }
        // Once the event loop runs, as a user's first key would come.
        if (renaming)
            QTimer::singleShot(0, &window,
                               [&window, name] { typeNameAndPressEnter(window, name); });
        else
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    });
}
