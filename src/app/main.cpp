#include "app/startup.h"
#include "headless/renamearguments.h"
#include "headless/renamecommand.h"
#include "journal/undocommand.h"
#include "mainwindow/commandline.h"
#include "mainwindow/translations.h"

#include <QCoreApplication>
#include <QTextStream>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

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
