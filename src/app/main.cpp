#include "headless/renamearguments.h"
#include "headless/renamecommand.h"
#include "journal/undocommand.h"
#include "mainwindow/commandline.h"
#include "mainwindow/frmrename.h"
#include "mainwindow/notify.h"
#include "mainwindow/translations.h"
#include "platform/files/pathname.h"
#include "platform/forms/combobox.h"
#include "platform/hive/registry.h"

#include <QApplication>
#include <QCoreApplication>
#include <QIcon>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// The arguments after the program's name, each as the system passed it. Names are bytes: one
// that is not UTF-8 keeps them, so it still names its file.
QStringList argumentItems(int argc, char *argv[])
{
    QStringList items;
    for (int i = 1; i < argc; ++i)
        items.append(platform::fromNativePath(argv[i]));
    return items;
}

// "--help" and "--version" print their text and end the program.
bool answeredInformation(const QStringList &arguments)
{
    const std::optional<QString> text = commandline::informationRequested(arguments);
    if (!text)
        return false;
    std::fputs(text->toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
    return true;
}

// The memory a large folder's lists leave when they go is given back to the system. The C
// library would otherwise raise its bar for taking blocks of their size from the system directly
// after the first such block is freed, and keep the rest in its own heap: at 100,000 files a
// batch then held some 3 MB more at its peak than it needs.
void giveBackLargeBlocks()
{
#ifdef __GLIBC__
    // First thing in main, before any thread is started.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024); // NOLINT(concurrency-mt-unsafe)
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024); // NOLINT(concurrency-mt-unsafe)
#endif
}

// The window on the toolkit, from the start to the end of its event loop; everything it made
// is gone when it returns.
int runWindow(int argc, char *argv[])
{
    // The toolkit is given the program's name alone. It would take what looks like its own
    // options out of argv: a file named "-reverse" or "-style" (and the name after it), which a
    // shell's "*" hands over as it hands over any other, would go unseen, and "-platform" with
    // a name that is no platform would abort the program. A file manager passes absolute paths,
    // so no file-manager start ever meant one of them; the toolkit's environment variables set
    // the same (QT_QPA_PLATFORM, QT_STYLE_OVERRIDE, QT_SCALE_FACTOR).
    int toolkitArgc = 1;
    char *toolkitArgv[] = {argv[0], nullptr};
    QApplication app(toolkitArgc, toolkitArgv);
    // Before any text is made: the window's texts are translated as they are set.
    installTranslations(app);
    // The settings hives where the environment the program started in puts them.
    platform::setHiveLocation(platform::HiveLocation::fromEnvironment());
    QApplication::setApplicationName(QStringLiteral("Varnoke"));
    QApplication::setOrganizationName(QStringLiteral("Varnoke Project"));
    QApplication::setApplicationVersion(QStringLiteral(VARNOKE_VERSION));
    // Wayland compositors and task bars find the menu entry, and with it the icon, by this name.
    // On X11 they go by the window's class instead, which Qt makes of the executable's file name
    // and the application name ("varnoke", "Varnoke"): the entry's StartupWMClass names the first.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.varnoke.Varnoke"));
    // The installed icon theme's drawing where there is one; the built-in copy otherwise, so
    // that a program that was never installed still shows its icon.
    QApplication::setWindowIcon(
        QIcon::fromTheme(QStringLiteral("io.github.varnoke.Varnoke"),
                         QIcon(QStringLiteral(":/icons/io.github.varnoke.Varnoke.png"))));

    // Read from argv itself: QCoreApplication::arguments() would hand them over as text
    // decoded with replacement marks, which lose the bytes of a name that is not UTF-8.
    QStringList arguments = argumentItems(argc, argv);
    if (answeredInformation(arguments))
        return 0;

    // The window takes the only copy of the arguments and lets it go once it has read them.
    std::optional<frmRename> window;
    window.emplace(commandline::windowItems(std::exchange(arguments, QStringList())));
    // A first item that does not exist ends the program before any window is shown.
    if (!window->Form_Load())
        return 0;
    window->show();

    // The smoke test starts the real executable and expects it to come up and go away by itself.
    if (qEnvironmentVariableIsSet("VARNOKE_QUIT_AFTER_START"))
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    // The kill test starts it on a folder and has it rename at once under this name, as a user
    // typing the name and pressing Enter would.
    if (const QString name = qEnvironmentVariable("VARNOKE_RENAME_AT_START"); !name.isEmpty()) {
        QTimer::singleShot(0, &*window, [&window, name] {
            window->cmbStub->setText(name);
            window->cmdRename->click();
        });
    }

    const int code = app.exec();
    // The message of a batch from a file manager may offer Undo, which only this process hears:
    // the program stays for it, without its window, and ends with the window's status.
    window.reset();
    awaitUndoOffers();
    return code;
}

} // namespace

int main(int argc, char *argv[])
{
    giveBackLargeBlocks();
    // Answered before the toolkit starts, so that they work without a display, but in the
    // desktop's language: a core application holds the translators.
    if (argc == 2 && std::strcmp(argv[1], "--undo") == 0) {
        QCoreApplication core(argc, argv);
        installTranslations(core);
        QTextStream out(stdout);
        QTextStream err(stderr);
        return runUndoCommand(out, err);
    }
    // A rename from the command line needs neither a display nor the session bus: a core
    // application holds the translators, and is given the program's name alone, as the window's
    // toolkit is, so that no file name is taken for one of its options.
    if (argc >= 2 && isRenameCommand({QString::fromLocal8Bit(argv[1])})) {
        int coreArgc = 1;
        char *coreArgv[] = {argv[0], nullptr};
        QCoreApplication core(coreArgc, coreArgv);
        installTranslations(core);
        // A reader that goes away (| head) must not end the program half-way through a batch:
        // the lines are lost then, the batch still runs to its end and its journal is closed.
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &ignore, nullptr);
        QTextStream out(stdout);
        QTextStream err(stderr);
        const int code = runRenameCommand(argumentItems(argc, argv), out, err);
#ifndef __SANITIZE_ADDRESS__
        // As after the window: what is left are caches in memory, which the system takes back
        // at once.
        std::fflush(nullptr);
        std::_Exit(code);
#endif
        return code;
    }
    // The arguments are read again below, once the toolkit is up: 100,000 file names from a
    // file manager are 14 MB, not to be held twice.
    if (argc == 2 && commandline::informationRequested(argumentItems(argc, argv))) {
        QCoreApplication core(argc, argv);
        installTranslations(core);
        answeredInformation(argumentItems(argc, argv));
        return 0;
    }

    const int code = runWindow(argc, argv);
    // Everything the program keeps is on the disk by now: the journal is closed with its batch
    // and the settings are written as they change. What is left are caches in memory, which the
    // system takes back at once, and freeing them one by one (the index and listing of a folder
    // of 100,000 files) would keep a program that ends after its batch 30 ms longer. A build
    // with the address sanitizer ends the usual way, so that its leak check runs.
#ifndef __SANITIZE_ADDRESS__
    std::fflush(nullptr);
    std::_Exit(code);
#endif
    return code;
}
