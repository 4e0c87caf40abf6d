#include "mainwindow/commandline.h"

#include <QCoreApplication>

namespace commandline {

std::optional<QString> informationRequested(const QStringList &arguments)
{
    if (arguments.size() != 1)
        return std::nullopt;
    if (arguments.constFirst() == u"--help")
        return usageText();
    if (arguments.constFirst() == u"--version")
        return versionText();
    return std::nullopt;
}

QStringList windowItems(QStringList arguments)
{
    const qsizetype end = arguments.indexOf(QStringLiteral("--"));
    if (end >= 0)
        arguments.removeAt(end);
    return arguments;
}

QString usageText()
{
    return QCoreApplication::translate(
        "CommandLine",
        "Usage: varnoke [FOLDER | FILE...]\n"
        "       varnoke --undo | --help | --version\n"
        "\n"
        "Renames a batch of files in one folder to a common name followed by a running\n"
        "number, keeping each file's extension.\n"
        "\n"
        "  varnoke            opens the window on the folder selected when it last closed\n"
        "  varnoke FOLDER     opens it on FOLDER with every file of the list selected\n"
        "  varnoke FILE...    opens it on the folder of the first FILE with each named\n"
        "                     file selected; a FILE of another folder, or one the list\n"
        "                     does not show, selects nothing and is named in the status\n"
        "                     line and on the standard error\n"
        "\n"
        "Started on a folder or on files, Varnoke ends by itself after one rename. When the\n"
        "first folder or file named does not exist, it ends at once without a window.\n"
        "\n"
        "  --undo       put the files of the last rename back under their old names, without\n"
        "               a window, and print what could not go back; the exit status is 0 when\n"
        "               every file went back, 1 when some did not, 2 when there is nothing to\n"
        "               undo, 3 when the journal is not the user's alone and is not obeyed,\n"
        "               4 when the journal could not record the undo (a second --undo\n"
        "               undoes the rename before)\n"
        "  --help       print this help and exit\n"
        "  --version    print the version and exit\n"
        "\n"
        "Each is an option only as the one argument; a file named --help is reached as\n"
        "./--help, or after --, which ends the options. Every other argument names a\n"
        "file or folder, also one that begins with -; the toolkit's own options are set\n"
        "through its environment instead (QT_STYLE_OVERRIDE, QT_QPA_PLATFORM).\n"
        "\n"
        "The settings are kept in ~/.config/varnoke/user.reg (under $XDG_CONFIG_HOME\n"
        "when that is set), the journal of the last 20 renames, which makes them\n"
        "undoable, in ~/.local/state/varnoke (under $XDG_STATE_HOME).\n");
}

QString versionText()
{
    return QStringLiteral("Varnoke " VARNOKE_VERSION "\n");
}

} // namespace commandline
