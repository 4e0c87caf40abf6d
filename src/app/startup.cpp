#include "app/startup.h"

#include "mainwindow/commandline.h"
#include "mainwindow/frmrename.h"
#include "mainwindow/notify.h"
#include "mainwindow/translations.h"
#include "platform/files/pathname.h"
#include "platform/forms/contraststyle.h"
#include "platform/hive/registry.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>
#include <optional>
#include <utility>

QStringList argumentItems(int argc, char *argv[])
{
    QStringList items;
    for (int i = 1; i < argc; ++i)
        items.append(platform::fromNativePath(argv[i]));
    return items;
}

bool answeredInformation(const QStringList &arguments)
{
    const std::optional<QString> text = commandline::informationRequested(arguments);
    if (!text)
        return false;
    std::fputs(text->toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
    return true;
}

int runWindow(int argc, char *argv[], const WindowShown &shown)
{
    // The toolkit is given the program's name alone. It would take what looks like its own
    // options out of argv: a file named "-reverse" or "-style" (and the name after it), which a
    // shell's "*" hands over as it hands over any other, would go unseen, and "-platform" with
    // a name that is no platform would abort the program. A file manager passes absolute paths,
    // so no file-manager start ever meant one of them; the toolkit's environment variables set
    // the same (QT_QPA_PLATFORM, QT_STYLE_OVERRIDE, QT_SCALE_FACTOR).
    int toolkitArgc = 1;
    char *toolkitArgv[] = {argv[0], nullptr};
    // The settings hives where the environment the program started in puts them; the user's is
    // read while the toolkit starts.
    platform::setHiveLocation(platform::HiveLocation::fromEnvironment());
    const platform::HivePreload preload;
    QApplication app(toolkitArgc, toolkitArgv);
    // Every window and dialog drawn with the desktop's style, its check boxes, option buttons
    // and focused buttons seen in any palette.
    platform::installContrastStyle();
    // Before any text is made: the window's texts are translated as they are set.
    installTranslations(app);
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
    if (shown)
        shown(*window);

    const int code = app.exec();
    // The message of a batch from a file manager may offer Undo, which only this process hears:
    // the program stays for it, without its window, and ends with the window's status.
    window.reset();
    awaitUndoOffers();
    return code;
}
