#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The program's command line: the arguments after the program's name, each as the system
// passed it. The window opens on the folder or the files they name.
namespace commandline {

// What the program prints instead of starting when it was asked for it: the usage for
// "--help" and the version line for "--version", each only as the one argument. Every other
// command line is the window's: a file named "--help" is reached as "./--help".
std::optional<QString> informationRequested(const QStringList &arguments);

// The window's items: the arguments as they stand, less the first "--", which ends the options
// wherever it stands (as a file named "--help" comes after it). Nothing else is an option: the
// toolkit's own ("-style", "-platform") are names of files here, as a shell's "*" makes them,
// and the toolkit is set through its environment variables instead.
QStringList windowItems(QStringList arguments);

// Why an item named on the command line, or dropped, selected no entry of the file list.
enum class Unselected {
    NoSuchFile, // nothing of that name, in any letter case
    OtherFolder, // an entry of another folder than the list's
    Folder, // a folder beside the named files
    Hidden, // a hidden or system file, which the list does not show
    NotListed, // anything else the list does not show: a FIFO, a dangling link, the mask
};

struct UnselectedItem
{
    QString item; // as it was given
    QString shown; // relative to the list's folder where it is inside it, else as given
    Unselected why = Unselected::NoSuchFile;
};

// The status line's note on them: "2 named files not selected: Photos, sub/a.txt", at most
// `maxNames` names and then how many more. Empty when there are none.
QString unselectedNote(const QList<UnselectedItem> &items, int maxNames = 3);

// One a line as "Photos: no such file", at most `maxLines` lines and then how many more.
QString unselectedDetails(const QList<UnselectedItem> &items, int maxLines = 20);

// The reason as those texts give it.
QString unselectedReason(Unselected why);

// The texts themselves, each ending in a line break.
QString usageText();
QString versionText();

} // namespace commandline
