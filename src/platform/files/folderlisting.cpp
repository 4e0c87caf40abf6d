#include "platform/files/folderlisting.h"

#include "platform/files/casefold.h"
#include "platform/files/directoryindex.h"
#include "platform/files/pathname.h"
#include "platform/files/syscalls.h"
#include "platform/files/wildcard.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <iterator>
#include <numeric>
#include <type_traits>
#include <vector>

namespace platform {

namespace {

QStringList patternPieces(const QString &pattern)
{
    QStringList pieces;
    for (const QString &piece : pattern.split(u';')) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            pieces.append(trimmed);
    }
    return pieces;
}

// The names in the order `compare(a, b)` (by their places) gives, names it calls equal by the
// names themselves, so that names the order calls equal ("a.txt" and "A.txt") still get one
// fixed order.
template<typename Compare>
QStringList sortedBy(const QStringList &names, Compare compare)
{
    std::vector<qsizetype> order(size_t(names.size()));
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const int c = compare(a, b);
        return c != 0 ? c < 0 : names[a] < names[b];
    });
    QStringList sorted;
    sorted.reserve(names.size());
    for (qsizetype i : order)
        sorted.append(names[i]);
    return sorted;
}

template<typename KeyOf>
QStringList sortedByKey(const QStringList &names, KeyOf keyOf)
{
    std::vector<std::invoke_result_t<KeyOf, const QString &>> keys;
    keys.reserve(size_t(names.size()));
    for (const QString &name : names)
        keys.push_back(keyOf(name));
    return sortedBy(names, [&keys](qsizetype a, qsizetype b) {
        return keys[size_t(a)].compare(keys[size_t(b)]);
    });
}

// The folded forms of two names compared unit by unit, folded on the way.
int compareFolded(QStringView a, QStringView b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t x = platform::foldChar(a[i]).unicode();
        const char16_t y = platform::foldChar(b[i]).unicode();
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// The names that match any piece, in their order.
QStringList filtered(QStringList names, const QStringList &pieces)
{
    if (std::any_of(pieces.cbegin(), pieces.cend(),
                    [](const QString &piece) { return piece == u"*" || piece == u"*.*"; }))
        return names;
    const auto unmatched = [&pieces](const QString &name) {
        return std::none_of(pieces.cbegin(), pieces.cend(), [&name](const QString &piece) {
            return platform::matchesPattern(name, piece);
        });
    };
    // Where every name matches, the list stays shared with the kept one (2.4 MB at 100,000).
    const auto first = std::find_if(names.cbegin(), names.cend(), unmatched);
    if (first == names.cend())
        return names;
    QStringList matched(names.cbegin(), first);
    std::copy_if(first + 1, names.cend(), std::back_inserter(matched),
                 [&unmatched](const QString &name) { return !unmatched(name); });
    return matched;
}

// Alphabetical without regard to case in the locale's collation, digits compared as text. The C
// and POSIX locales have no collation: Qt's sort keys for them are the bytes of the text whatever
// case setting the collator was given, which would put "Holiday001.jpg" before "b.jpg". So the
// keys are tried first; where they still tell case apart, the names compare by their upper-cased
// forms, as the file system's own comparison folds them.
QStringList inListOrder(const QStringList &names, const QLocale &locale)
{
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(false);
    const auto before = [&collator](const QString &a, const QString &b) {
        return collator.sortKey(a).compare(collator.sortKey(b)) < 0;
    };
    const bool keysIgnoreCase = before(QStringLiteral("a"), QStringLiteral("B"))
        && before(QStringLiteral("A"), QStringLiteral("b"));
    if (keysIgnoreCase)
        return sortedByKey(names,
                           [&collator](const QString &name) { return collator.sortKey(name); });
    // Folded on the way rather than into keys, which for 100,000 names would be 6 MB held only
    // for the sort.
    return sortedBy(
        names, [&names](qsizetype a, qsizetype b) { return compareFolded(names[a], names[b]); });
}

// The folder that `path` names, when it can be listed; otherwise nullopt and the reason.
std::optional<QString> openableFolder(const QString &path, FileResult *why)
{
    std::optional<QString> full = platform::GetFullPathNameA(path);
    if (!full) {
        *why = FileResult::failure(ENOENT); // an empty text names nothing, as for open(2)
        return std::nullopt;
    }
    while (full->size() > 1 && full->endsWith(u'/'))
        full->chop(1);
    DIR *dir = sys::opendir(platform::nativePath(*full).constData());
    if (!dir) {
        *why = FileResult::failure(errno != 0 ? errno : ENOENT);
        return std::nullopt;
    }
    ::closedir(dir);
    return full;
}

// The files of a folder that can be listed whose names match any of `pieces`, in list order.
// The folder's names come from the folder index, which reads the folder only when it changed
// (the engine's batch then starts from the same reading), and keeps the hidden and system
// attributes it read, so a new mask or a refresh after a batch reads no attribute again. A
// change of those attributes alone by another program (which leaves the folder's names as they
// are) shows when the folder changes by another hand or is chosen again (`fresh`, which reads
// them all again).
//
// `kept` is the sorted reading kept from before: used while the folder's names stay as they
// are, and replaced by the new reading otherwise, so that each key typed in the mask only
// filters them. A folder with links keeps nothing.
std::optional<QStringList> matchingFiles(DirectoryIndex &index, const QString &folder,
                                         const QStringList &pieces, bool fresh, SortedFolder &kept,
                                         FileResult *why)
{
    if (pieces.isEmpty())
        return QStringList();
    const QLocale locale = QLocale::system();
    const quint64 version = index.contentVersion(folder);
    if (fresh || version == 0 || kept.version != version || kept.folder != folder
        || kept.locale != locale.name()) {
        // The old names go before the new are read.
        kept = SortedFolder();
        bool followedLinks = false;
        errno = 0;
        std::optional<QStringList> names = index.visibleFiles(folder, fresh, &followedLinks);
        if (!names) {
            *why = FileResult::failure(errno != 0 ? errno : ENOENT);
            return std::nullopt;
        }
        QStringList sorted = inListOrder(*names, locale);
        names.reset();
        if (!followedLinks)
            kept = SortedFolder{folder, locale.name(), index.contentVersion(folder), sorted};
        return filtered(std::move(sorted), pieces);
    }
    return filtered(kept.names, pieces);
}

bool refusedPattern(const QString &pattern)
{
    return pattern.contains(u'/') || pattern.contains(QChar(u'\0'));
}

} // namespace

std::optional<QString> listableFolder(const QString &path)
{
    FileResult why;
    return openableFolder(path, &why);
}

std::optional<QStringList> listedFiles(const QString &path, const QString &pattern, bool fresh)
{
    FileResult why;
    const std::optional<QString> folder = openableFolder(path, &why);
    if (!folder)
        return std::nullopt;
    SortedFolder none;
    return matchingFiles(platform::programIndex(), *folder, patternPieces(pattern), fresh, none,
                         &why);
}

FolderListing::FolderListing(QObject *parent)
    : FolderListing(platform::programIndex(), parent)
{ }

FolderListing::FolderListing(DirectoryIndex &index, QObject *parent)
    : QAbstractListModel(parent)
    , m_index(index)
{ }

FolderListing::FolderListing(DirectoryIndex &index, const QString &folder, QObject *parent)
    : QAbstractListModel(parent)
    , m_index(index)
    , m_folder(folder)
{
    FileResult why;
    const std::optional<QString> listable = openableFolder(folder, &why);
    if (listable) {
        if (std::optional<QStringList> names
            = matchingFiles(m_index, *listable, patternPieces(m_pattern), false, m_sorted, &why))
            m_names = std::move(*names);
    }
}

FileResult FolderListing::setFolder(const QString &path)
{
    FileResult why;
    const std::optional<QString> folder = openableFolder(path, &why);
    if (!folder)
        return failed(path, why);
    std::optional<QStringList> names
        = matchingFiles(m_index, *folder, patternPieces(m_pattern), true, m_sorted, &why);
    if (!names)
        return failed(*folder, why);
    beginResetModel();
    m_folder = *folder;
    m_names = std::move(*names);
    endResetModel();
    return FileResult::success();
}

FileResult FolderListing::setPattern(const QString &pattern)
{
    if (refusedPattern(pattern))
        return failed(m_folder, FileResult::failure(EINVAL));
    FileResult why;
    const std::optional<QString> folder = openableFolder(m_folder, &why);
    if (!folder)
        return failed(m_folder, why);
    std::optional<QStringList> names
        = matchingFiles(m_index, *folder, patternPieces(pattern), false, m_sorted, &why);
    if (!names)
        return failed(m_folder, why);
    beginResetModel();
    m_pattern = pattern;
    m_names = std::move(*names);
    endResetModel();
    return FileResult::success();
}

FileResult FolderListing::refresh()
{
    // The old names go first, so that the model never holds two readings at once.
    beginResetModel();
    m_names = QStringList();
    FileResult why;
    std::optional<QStringList> names;
    if (const std::optional<QString> folder = openableFolder(m_folder, &why))
        names = matchingFiles(m_index, *folder, patternPieces(m_pattern), false, m_sorted, &why);
    if (names)
        m_names = std::move(*names);
    else
        m_sorted = SortedFolder();
    endResetModel();
    return names ? FileResult::success() : failed(m_folder, why);
}

FileResult FolderListing::failed(const QString &folder, FileResult why)
{
    emit listingFailed(folder, why);
    return why;
}

int FolderListing::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_names.size());
}

QVariant FolderListing::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_names.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::AccessibleTextRole)
        return m_names.at(index.row());
    return {};
}

Qt::ItemFlags FolderListing::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren
                           : Qt::NoItemFlags;
}

} // namespace platform
