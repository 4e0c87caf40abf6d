#pragma once

#include "platform/files/directoryindex.h"
#include "platform/files/fileops.h"
#include "rename/renameoutcome.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// What the rename engine asks of the folders it works in, and does to them. Folder keys are
// absolute, normalized paths without a trailing "/" ("/" for the root), in their stored
// spelling; names are single names.
//
// Two kinds serve it: DiskFolders, the disk itself through a folder index, for a batch; and
// SnapshotFolders, a copy of the folders read once, on which a batch can be played through to
// learn what it would do without changing anything on disk.

// The stored spelling of an existing folder (see FolderAccess::storedFolder).
std::optional<QString> storedFolderOnDisk(const QString &path);

// The files of a batch by identity, as they were when it began: one file however many paths
// lead to it (a linked folder, a bind mount, a hard link).
struct BatchMembers
{
    QSet<platform::FileIdentity> ids;
    // Every named file was there to be looked at. A file that was not (gone since it was chosen,
    // or on a failing disk) may have become any file under another name.
    bool complete = true;
};

// The identities of `names` in the folder `folder` (a folder key) on disk, a link at the end not
// followed, taken through the folder opened once: for a large batch on a few threads at once.
BatchMembers membersOnDisk(const QString &folder, const QStringList &names);

class FolderAccess
{
public:
    virtual ~FolderAccess() = default;

    // The stored spelling of the folder at `path` (absolute, normalized, no trailing "/"),
    // which may differ from it in letter case only; nullopt when no such folder exists.
    virtual std::optional<QString> storedFolder(const QString &path) = 0;

    // The stored spelling of `name` in the folder: the exact spelling when present, otherwise
    // the first case variant in bytewise order. nullopt when no entry matches.
    virtual std::optional<QString> find(const QString &folder, const QString &name) = 0;

    // The identity of the entry itself (a link is not followed); nullopt when it is not there.
    virtual std::optional<platform::FileIdentity> identity(const QString &folder,
                                                           const QString &name)
        = 0;

    // Changes whenever the folder changed by other hands than these calls' own (see
    // DirectoryIndex::generation); 0 when unknown.
    virtual quint64 generation(const QString &folder) = 0;

    // The names that an enumeration of files by `pattern` lists in the folder: files (a link as
    // what it points to, one that leads nowhere not at all), neither hidden nor system.
    virtual QStringList listFiles(const QString &folder, const QString &pattern) = 0;

    // Whether that enumeration would list the entry `name` of the folder.
    virtual bool listedAsFile(const QString &folder, const QString &name) = 0;

    // Moves the entry as MoveFileA does, or as MoveFileReplacing does with `replaced`.
    virtual platform::FileResult move(const platform::EntryName &from,
                                      const platform::EntryName &to,
                                      const platform::FileIdentity *replaced)
        = 0;

    // Why a move that the engine found possible was refused.
    virtual RenameStatus refusal(const platform::FileResult &error,
                                 const platform::EntryName &source, const QString &target);

    // One step of work (one file of a batch), and a whole batch.
    virtual void beginStep() { }
    virtual void endStep() { }
    virtual void beginBatch() { }
    virtual void endBatch() { }
};

// The folders on disk, looked up through `index`, which the moves keep current.
class DiskFolders : public FolderAccess
{
public:
    explicit DiskFolders(platform::DirectoryIndex &index)
        : m_index(index)
    { }

    platform::DirectoryIndex &index() { return m_index; }

    std::optional<QString> storedFolder(const QString &path) override;
    std::optional<QString> find(const QString &folder, const QString &name) override;
    std::optional<platform::FileIdentity> identity(const QString &folder,
                                                   const QString &name) override;
    quint64 generation(const QString &folder) override;
    QStringList listFiles(const QString &folder, const QString &pattern) override;
    bool listedAsFile(const QString &folder, const QString &name) override;
    platform::FileResult move(const platform::EntryName &from, const platform::EntryName &to,
                              const platform::FileIdentity *replaced) override;
    void beginStep() override;
    void endStep() override;
    void beginBatch() override;
    void endBatch() override;

private:
    platform::DirectoryIndex &m_index;
    int m_steps = 0;
    std::optional<platform::DirectoryIndex::Operation> m_step;
    std::optional<platform::DirectoryIndex::Hold> m_hold;
};

// The folders as they were read once, each at its first use, and then changed only by the moves
// made here; nothing on disk is changed. Other hands' changes after the reading are not seen.
// What the reading cannot tell (an entry's identity, type and attributes) is read from the
// entry on disk when first asked, under the path it had when the folder was read.
//
// One difference to the disk remains by nature: an enumeration lists the names in the order
// of the snapshot (the folder's order at its reading, names moved in at the end), where the
// disk lists them in an order of its own after the moves.
class SnapshotFolders : public FolderAccess
{
public:
    SnapshotFolders();
    ~SnapshotFolders() override;

    std::optional<QString> storedFolder(const QString &path) override;
    std::optional<QString> find(const QString &folder, const QString &name) override;
    std::optional<platform::FileIdentity> identity(const QString &folder,
                                                   const QString &name) override;
    quint64 generation(const QString &folder) override;
    QStringList listFiles(const QString &folder, const QString &pattern) override;
    bool listedAsFile(const QString &folder, const QString &name) override;
    platform::FileResult move(const platform::EntryName &from, const platform::EntryName &to,
                              const platform::FileIdentity *replaced) override;
    RenameStatus refusal(const platform::FileResult &error, const platform::EntryName &source,
                         const QString &target) override;

private:
    struct Entry;
    struct Folder;
    Folder *folder(const QString &key);
    std::shared_ptr<Folder> read(const QString &key);
    QHash<QString, std::shared_ptr<Folder>> m_folders;
    Folder *m_recent[2] = {nullptr, nullptr};
    quint64 m_copies = 0; // numbers the files that moves to another file system make
};
