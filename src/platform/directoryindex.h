#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace platform {

// A per-folder index of folded entry names, so that a case-insensitive lookup in a folder of
// 100,000 entries costs a hash probe and a stat of the folder rather than a read of the whole
// folder. The index of a folder is rebuilt when the folder's identity or change stamp differs
// from the one it was built at; the program's own moves and deletes keep it current through
// noteAdded/noteRemoved, so a batch of N renames costs O(N).
//
// Correctness never rests on the index alone: callers verify a hit on disk (lstat) before they
// act on it, and every move is published without replacing.
//
// Used on the GUI thread only.
class DirectoryIndex
{
public:
    static DirectoryIndex &instance();

    // The stored spelling of `name` in `folder` (an absolute path without a trailing "/", or
    // "/"): the exact spelling when present, otherwise the first case variant in folded,
    // then bytewise, order. nullopt when no entry matches or the folder cannot be read.
    std::optional<QString> find(const QString &folder, const QString &name);

    // Every entry of `folder` whose folded name equals the folded `name`.
    QStringList variants(const QString &folder, const QString &name);

    // Every entry name of the folder, unsorted ("." and ".." left out). Empty when unreadable.
    QStringList entries(const QString &folder);

    // Keeps the index current across the program's own changes: the entry was just created
    // or removed by this process. The folder's new stamp is taken over only when the index was
    // checked against the folder a moment before; an older index is dropped, since it may
    // have missed someone else's change.
    void noteAdded(const QString &folder, const QString &name);
    void noteRemoved(const QString &folder, const QString &name);

    // Forgets the folder (or every folder) so the next lookup reads it again.
    void invalidate(const QString &folder);
    void clear();

private:
    struct Folder;
    Folder *current(const QString &folder);
    Folder *noted(const QString &folder);
    QHash<QString, std::shared_ptr<Folder>> m_folders;
};

} // namespace platform
