#include "headless/itemchoice.h"

#include "fileinfo/cfileinfo.h"
#include "platform/files/findfile.h"
#include "platform/files/folderlisting.h"
#include "platform/files/pathname.h"
#include "platform/files/wintypes.h"

#include <QCoreApplication>
#include <QHashFunctions>

#include <algorithm>
#include <climits>
#include <optional>
#include <vector>

namespace commandline {

namespace {

using platform::FILE_ATTRIBUTE_DIRECTORY;
using platform::FILE_ATTRIBUTE_HIDDEN;
using platform::FILE_ATTRIBUTE_SYSTEM;

// A row of the list by a hash of its name. The rows ordered by hash are one sorted array of
// numbers, 8 bytes a row: a search of the list for each item made 10,000 items take 15 s, and a
// hash table of the names would hold 5 MB more at 100,000 files. The hash is seeded per run, so
// that names chosen to collide cannot make every lookup a search.
struct NameRow
{
    quint32 hash = 0;
    qint32 row = 0;
    bool operator<(const NameRow &other) const
    {
        return hash != other.hash ? hash < other.hash : row < other.row;
    }
};

quint32 nameHash(const QString &name)
{
    return quint32(qHash(name, QHashSeed::globalSeed()));
}

std::vector<NameRow> rowsByName(const QStringList &names)
{
    std::vector<NameRow> rows;
    rows.reserve(size_t(std::min<qsizetype>(names.size(), INT_MAX)));
    for (qint32 row = 0; row < names.size() && row < INT_MAX; ++row)
        rows.push_back({nameHash(names.at(row)), row});
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The row of the entry of exactly this name, the first of equal names: a case twin that sorts
// before it (A.jpg beside a.jpg) is another file. -1 when the list has none.
qint32 rowOf(const QString &name, const QStringList &names, const std::vector<NameRow> &byName)
{
    const quint32 hash = nameHash(name);
    for (auto it = std::lower_bound(byName.cbegin(), byName.cend(), NameRow{hash, 0});
         it != byName.cend() && it->hash == hash; ++it) {
        if (names.at(it->row) == name)
            return it->row;
    }
    return -1;
}

// A named path as the status line shows it: relative to the list's folder where it is inside
// it, else as it is.
QString shownItem(const QString &full, const QString &folder)
{
    const QString inside = platform::joinPath(folder, {});
    return full.startsWith(inside) && full.size() > inside.size() ? full.mid(inside.size()) : full;
}

// Why the entry at this path, in the list's folder, is not in the list.
Unselected unlistedReason(const QString &path)
{
    const std::optional<platform::FindData> found = platform::FindFirstFileA(path);
    if (!found)
        return Unselected::NoSuchFile;
    if (found->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return Unselected::Folder;
    if (found->dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM))
        return Unselected::Hidden;
    return Unselected::NotListed;
}

} // namespace

QString unselectedReason(Unselected why)
{
    switch (why) {
    case Unselected::NoSuchFile:
        return QCoreApplication::translate("CommandLine", "no such file");
    case Unselected::OtherFolder:
        return QCoreApplication::translate("CommandLine", "in another folder than the first");
    case Unselected::Folder:
        return QCoreApplication::translate("CommandLine", "a folder, not a file");
    case Unselected::Hidden:
        return QCoreApplication::translate("CommandLine", "hidden, so not in the list");
    case Unselected::NotListed:
        break;
    }
    return QCoreApplication::translate("CommandLine", "not in the list");
}

QString unselectedNote(const QList<UnselectedItem> &items, int maxNames)
{
    if (items.isEmpty())
        return QString();
    // Each count picks the text for one or for many, so that the English texts read right
    // without a translation.
    const int count = int(std::min<qsizetype>(items.size(), INT_MAX));
    QString note = count == 1
        ? QCoreApplication::translate("CommandLine", "%Ln named file not selected:", nullptr, count)
        : QCoreApplication::translate("CommandLine", "%Ln named files not selected:", nullptr,
                                      count);
    QStringList names;
    for (qsizetype i = 0; i < items.size() && i < maxNames; ++i)
        names << platform::displayName(items.at(i).shown);
    note += u' ' + names.join(QStringLiteral(", "));
    if (items.size() > maxNames) {
        const int more = int(std::min<qsizetype>(items.size() - maxNames, INT_MAX));
        note += QCoreApplication::translate("CommandLine", " and %Ln more", nullptr, more);
    }
    return note;
}

QString unselectedDetails(const QList<UnselectedItem> &items, int maxLines)
{
    QStringList lines;
    for (qsizetype i = 0; i < items.size() && i < maxLines; ++i) {
        const UnselectedItem &item = items.at(i);
        lines << QCoreApplication::translate("CommandLine", "%1: %2")
                     .arg(platform::displayName(item.shown), unselectedReason(item.why));
    }
    if (items.size() > maxLines) {
        const int more = int(std::min<qsizetype>(items.size() - maxLines, INT_MAX));
        lines << QCoreApplication::translate("CommandLine", "and %Ln more", nullptr, more);
    }
    return lines.join(u'\n');
}

NamedItems namedItems(QStringList items)
{
    NamedItems named;
    if (items.isEmpty())
        return named;
    // A shell completes a folder's name with a separator after it; the item still names that
    // folder, so the separator is not the lookup's "not found".
    for (QString &item : items) {
        while (item.size() > 1 && item.endsWith(u'/'))
            item.chop(1);
    }
    CFileInfo info;
    info.setFullPathName(items.at(0));
    if (!info.FileExists())
        return named;
    named.found = true;
    named.wholeFolder = items.size() == 1 && (info.Attributes() & qint32(FILE_ATTRIBUTE_DIRECTORY));
    // The folder in its stored spelling: the lookup found it whatever the letter case of the
    // item, and the file system tells the spellings apart.
    named.folder = named.wholeFolder ? info.FullPathName() : info.FilePath();
    while (named.folder.size() > 1 && named.folder.endsWith(u'/'))
        named.folder.chop(1);
    named.items = std::move(items);
    return named;
}

ItemChoice chooseAmong(const NamedItems &named, const QStringList &names)
{
    ItemChoice choice;
    choice.found = named.found;
    if (!named.found)
        return choice;
    choice.listed = true;
    choice.folder = named.folder;
    if (named.wholeFolder) {
        choice.rows.reserve(names.size());
        for (qint32 row = 0; row < names.size() && row < INT_MAX; ++row)
            choice.rows.append(row);
        choice.names = names;
        return choice;
    }

    // An item chooses the entry of its own name, in the spelling the lookup gives it, and only
    // in the list's folder: renaming a file the user did not name (one that merely begins with
    // the name, or has it in another folder) is never right.
    const QString &folder = named.folder;
    const std::vector<NameRow> rows = rowsByName(names);
    std::vector<qint32> chosen;
    chosen.reserve(size_t(named.items.size()));
    // Items of one folder come together: its verdict is kept for the next item.
    QString lastFolder;
    bool lastInList = false;
    for (const QString &item : named.items) {
        if (item.isEmpty())
            continue;
        const std::optional<QString> full = platform::GetFullPathNameA(item);
        const std::optional<QString> stored = full ? platform::storedName(*full) : std::nullopt;
        const auto miss = [&](Unselected why) {
            choice.unselected.append({item, shownItem(full.value_or(item), folder), why});
        };
        if (!stored) {
            miss(Unselected::NoSuchFile);
            continue;
        }
        const qsizetype slash = full->lastIndexOf(u'/');
        const QStringView itemFolder = QStringView(*full).left(std::max<qsizetype>(slash, 1));
        if (itemFolder != lastFolder) {
            lastFolder = itemFolder.toString();
            lastInList = lastFolder == folder || platform::sameFolder(lastFolder, folder);
        }
        if (!lastInList) {
            miss(Unselected::OtherFolder);
            continue;
        }
        const qint32 row = rowOf(*stored, names, rows);
        if (row >= 0)
            chosen.push_back(row);
        else
            miss(unlistedReason(platform::joinPath(folder, *stored)));
    }
    // The list's order, as a selection of its rows gives it, and a file named twice once.
    std::sort(chosen.begin(), chosen.end());
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
    choice.rows.reserve(qsizetype(chosen.size()));
    choice.names.reserve(qsizetype(chosen.size()));
    for (const qint32 row : chosen) {
        choice.rows.append(row);
        choice.names.append(names.at(row));
    }
    return choice;
}

ItemChoice chooseItems(QStringList items, const QString &pattern)
{
    const NamedItems named = namedItems(std::move(items));
    if (!named.found)
        return {};
    const std::optional<QString> folder = platform::listableFolder(named.folder);
    const std::optional<QStringList> listed
        = folder ? platform::listedFiles(*folder, pattern) : std::nullopt;
    if (!listed) {
        ItemChoice choice;
        choice.found = true;
        return choice;
    }
    NamedItems there = named;
    there.folder = *folder;
    return chooseAmong(there, *listed);
}

} // namespace commandline
