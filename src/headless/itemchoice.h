#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace commandline {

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

// The reason as the status line and the terminal give it: "no such file".
QString unselectedReason(Unselected why);

// The status line's note on them: "2 named files not selected: Photos, sub/a.txt", at most
// `maxNames` names and then how many more. Empty when there are none.
QString unselectedNote(const QList<UnselectedItem> &items, int maxNames = 3);

// One a line as "Photos: no such file", at most `maxLines` lines and then how many more.
QString unselectedDetails(const QList<UnselectedItem> &items, int maxLines = 20);

// The files that a list of named items (paths, as given) chooses, as the window opened on them
// selects them: when the one item is a folder, every file of the folder's list; otherwise each
// item that names a file of the list of the first item's folder by its exact name. The names
// come in the list's order, each once. The rest are unselected, each with its reason, in the
// order given; an empty item names nothing and is passed over.
struct ItemChoice
{
    bool found = false; // the first item names an entry; nothing is chosen when it does not
    bool listed = false; // the folder could be listed; nothing is chosen when it could not
    QString folder; // the folder of the files, absolute, in its stored spelling
    QStringList names; // bare names, in the list's order
    QList<qint32> rows; // their places in the listing they were chosen from, ascending
    QList<UnselectedItem> unselected;
};

// What named items name before any folder is listed: the folder the files are looked up in
// (the one item's own where it is a folder, else the first item's), and the items, each less a
// trailing separator.
struct NamedItems
{
    bool found = false; // the first item names an entry
    bool wholeFolder = false; // the one item is a folder: every file of its list
    QString folder; // absolute, in its stored spelling, without a trailing separator
    QStringList items;
};
NamedItems namedItems(QStringList items);

// The choice among `names`, the listing of `named.folder` in its order (a file list's entries).
ItemChoice chooseAmong(const NamedItems &named, const QStringList &names);

// `pattern` is the list's mask (wildcards separated by ";"); the window's current one, or "*.*"
// for every file.
ItemChoice chooseItems(QStringList items, const QString &pattern = QStringLiteral("*.*"));

} // namespace commandline
