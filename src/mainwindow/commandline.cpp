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
        "       varnoke --rename NAME [OPTION...] [--] FOLDER | FILE...\n"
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
        "Without a window, and without a display, --rename NAME renames the files that\n"
        "FOLDER or FILE... choose (as the window would select them) to NAME and a\n"
        "running number, and prints a line for each file, \"old -> new\" or \"old: why\n"
        "it was left\"; --rename comes first, and its options follow, each with its\n"
        "value as the next argument or after = (--next=5):\n"
        "\n"
        "  --next N        the first number (1)\n"
        "  --increment N   added to the number after each file (1)\n"
        "  --digits N      pad the number with zeros to N digits, 0 to 255 (no padding)\n"
        "  --policy P      for a name that is taken: next, the next free number (the\n"
        "                  default); highest, above the highest number taken; or\n"
        "                  overwrite, which replaces the other file for good\n"
        "  --move-to DIR   move the files into DIR\n"
        "  --dry-run       print the lines of the rename, and change nothing\n"
        "\n"
        "The rename is journaled, so --undo undoes it; where the journal cannot record\n"
        "it, nothing is renamed. Its exit status is 0 when every file has its new name,\n"
        "1 when some were left, 2 for a usage error.\n"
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
        "These three are options only as the one argument; a file named --help is\n"
        "reached as ./--help, or after --, which ends the options. Every other argument\n"
        "for the window names a file or folder, also one that begins with -; the\n"
        "toolkit's own options are set through its environment instead\n"
        "(QT_STYLE_OVERRIDE, QT_QPA_PLATFORM). After --rename an argument that begins\n"
        "with - and is no option is an error, so that a mistyped one never renames:\n"
        "a file named so comes after --.\n"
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
