#pragma once

#include "platform/files/fileresult.h"

#include <QAbstractListModel>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

class DirectoryIndex;

// The absolute folder for a path text, without a trailing separator (except for "/"), when it
// can be listed; nullopt otherwise.
std::optional<QString> listableFolder(const QString &path);

// The folder's regular, visible files whose names match any piece of `pattern` (wildcard
// patterns separated by ";", blanks around each ignored), sorted alphabetically without regard
// to case in the user's locale: the file list's entries. A symbolic link counts as what it points
// to, so one that leads to a folder, a FIFO, a socket or a device, or nowhere, is left out.
// nullopt when the folder cannot be listed. `fresh` reads the files' attributes again too.
// Each call reads on its own: nothing is kept from one call to the next.
std::optional<QStringList> listedFiles(const QString &path, const QString &pattern,
                                       bool fresh = false);

// A folder's visible files in list order, as one reading gave them, and what tells whether they
// are still the folder's: what a listing keeps from one pattern to the next.
struct SortedFolder
{
    QString folder;
    QString locale;
    quint64 version = 0; // the folder index's content version at the reading; 0 for none
    QStringList names;
};

// One folder's listing as a model of one column: the folder, the pattern, and the folder's files
// that match it (as listedFiles gives them), one row each, the row's text being the name with
// its bytes (DisplayRole, EditRole and AccessibleTextRole). The rows are one implicitly shared
// list of the names, no object per row, so 100,000 names cost little more than the names, and
// handing the list on copies nothing.
//
// Each new listing is one reset of the model (modelAboutToBeReset, modelReset), and a view's
// selection goes with it. A call that cannot list emits listingFailed with the folder it tried
// and the reason, and returns the reason too.
//
// The folder's sorted names are kept while the folder index says its names stay as they are
// (the program's own renames keep that index current, another program's changes show at the next
// check), so that each new pattern only filters them: the state of this model alone, never
// shared with another listing. A folder with links is sorted again at every reading, since where
// a link leads can change without the folder changing. The hidden and system attributes are the
// ones the folder index read; setFolder reads them all again.
class FolderListing : public QAbstractListModel
{
    Q_OBJECT
public:
    // A listing of no folder, with the pattern "*.*", over the program's folder index.
    explicit FolderListing(QObject *parent = nullptr);
    explicit FolderListing(DirectoryIndex &index, QObject *parent = nullptr);
    // A listing that starts on `folder` (taken as it is written) and reads it; where it cannot
    // be listed, the listing is empty, as after a refresh that fails.
    FolderListing(DirectoryIndex &index, const QString &folder, QObject *parent = nullptr);

    // The folder listed, absolute, without a trailing separator (except for "/"); empty before
    // any.
    QString folder() const { return m_folder; }
    QString pattern() const { return m_pattern; }
    // The folder's files that match the pattern, in list order: the rows.
    const QStringList &names() const { return m_names; }

    // Lists another folder (or the same one again), reading every file's attributes again. When
    // it cannot be listed, nothing changes.
    FileResult setFolder(const QString &path);
    // Lists the folder under another pattern. A pattern holding "/" (which separates folders, so
    // no name can match it) or a NUL is refused with EINVAL; where the folder can no longer be
    // listed, the reason is returned. Either way nothing changes.
    FileResult setPattern(const QString &pattern);
    // Reads the folder again. Where it can no longer be listed the listing empties; the folder
    // and the pattern stay.
    FileResult refresh();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    void listingFailed(const QString &folder, const platform::FileResult &why);

private:
    FileResult failed(const QString &folder, FileResult why);

    DirectoryIndex &m_index;
    QString m_folder;
    QString m_pattern = QStringLiteral("*.*");
    QStringList m_names;
    SortedFolder m_sorted;
};

} // namespace platform
