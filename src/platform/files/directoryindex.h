#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace platform {

class Fd;

// A per-folder index of folded entry names, so that a case-insensitive lookup in a folder of
// 100,000 entries costs a hash probe and a look at the folder's status rather than a read of the
// whole folder. The index of a folder is rebuilt when the folder's identity or change stamp
// (times and size) differs from the one it was built at; the program's own moves and deletes
// keep it current through noteAdded/noteRemoved/noteRenamed, so a batch of N renames costs O(N).
//
// When the index is checked. Outside an Operation, at every lookup: a stat of the folder's path.
// Inside one (a single step of work: one rename of a batch, one move), once per folder, at its
// first lookup; every later lookup of that step answers from the same check, and the step's own
// changes are folded in as it makes them (taking the folder's status after each, one stat). A
// change by someone else between that check and the step's move is the same race as between
// any check and the act that follows it: the move is published without replacing, so the
// exact name is never lost, and the next step sees the change. Nothing is trusted from one
// step to the next.
//
// Held folders. While a Hold lives (a batch), the index keeps each folder it describes open.
// Inside an Operation the check then reads the status through that descriptor (no walk of the
// path), and a move can act through it, so that the check and the move concern one and the
// same folder. The path is still walked at the first check a millisecond or more after the
// last walk, and whenever the status differs: a folder moved away or replaced shows at once,
// since that changes its own status. Only a path that comes to lead elsewhere while the folder
// itself stays untouched (an ancestor renamed, a mount laid over it) is seen up to a
// millisecond late; until then the batch goes on in the folder it was working in. Descriptors
// are closed when the last Hold ends: an idle program keeps no folder open (an open one would
// keep a removable medium from being unmounted).
//
// Timestamps. A folder's times move in steps of the kernel's clock tick, or of whole seconds on
// some file systems, so a change made in the same step as the one before the folder was read
// can leave the stamp as it was. An index whose folder changed within that span of its reading
// is "recent": a lookup that finds its stamp unchanged reads the folder again, except that a
// large folder is read again only once the readings have taken no more than a small share of
// the time since the last one (so a batch started right after files were copied in is not
// slowed), and once more when the span has passed. The program's own change clears the mark.
//
// Correctness never rests on the index alone: callers verify a hit on disk (lstat) before they
// act on it, and every move is published without replacing.
//
// An index is used on one thread. Code that works on folders is handed the index to use; the
// path-taking functions of the file services (MoveFileA, FindFirstFileA, Dir, DeleteFileA, which
// take no index) share the program's one, programIndex().
class DirectoryIndex
{
public:
    DirectoryIndex();
    ~DirectoryIndex();
    DirectoryIndex(const DirectoryIndex &) = delete;
    DirectoryIndex &operator=(const DirectoryIndex &) = delete;

    // One step of work over which each folder is checked once (see above). Operations nest; the
    // outermost one counts.
    class Operation
    {
    public:
        explicit Operation(DirectoryIndex &index);
        ~Operation();
        Operation(const Operation &) = delete;
        Operation &operator=(const Operation &) = delete;

    private:
        DirectoryIndex &m_index;
    };

    // Keeps the indexed folders open while it lives (see above). Holds nest.
    class Hold
    {
    public:
        explicit Hold(DirectoryIndex &index);
        ~Hold();
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;

    private:
        DirectoryIndex &m_index;
    };

    // The stored spelling of `name` in `folder` (an absolute path without a trailing "/", or
    // "/"): the exact spelling when present, otherwise the first case variant in folded,
    // then bytewise, order. nullopt when no entry matches or the folder cannot be read.
    std::optional<QString> find(const QString &folder, const QString &name);

    // Every entry of `folder` whose folded name equals the folded `name`.
    QStringList variants(const QString &folder, const QString &name);

    // Every entry name of the folder, unsorted ("." and ".." left out). Empty when unreadable.
    QStringList entries(const QString &folder);

    // What a move needs to know of one folder, from one check: whether the folder (in exactly
    // this spelling) is indexed and current, its descriptor while held (-1 otherwise; valid
    // until the index changes), whether any spelling of `name` is there, and whether this exact
    // one is. With `build` false a folder that has no index yet is not read for this.
    struct Probe
    {
        bool indexed = false;
        int descriptor = -1;
        bool taken = false;
        bool exact = false;
    };
    Probe probe(QStringView folder, QStringView name, bool build = true);

    // Whether the entry of exactly this name is a folder, as the folder's listing gave its type
    // and the program's own renames within the folder carried it; a link is what it points to
    // at the time of the call. nullopt when the listing gave no type, lists no such entry, or
    // the entry is a link that leads nowhere.
    std::optional<bool> listedAsFolder(QStringView folder, QStringView name);

    // Changes whenever the folder's index is built from the disk again, that is whenever the
    // folder was seen changed by someone else (or forgotten); the program's own noted changes
    // leave it as it is. 0 when the folder cannot be indexed. What a caller derives from the
    // folder's entries stays valid while the value stays, if it follows the same changes.
    quint64 generation(QStringView folder);

    // Keeps the index current across the program's own changes: the entry was just created
    // or removed (or renamed within the folder) by this process. The folder's new stamp is taken
    // over, one stat, only when the index was checked against the folder a moment before; an
    // older index is dropped, since it may have missed someone else's change.
    void noteAdded(QStringView folder, QStringView name);
    void noteRemoved(QStringView folder, QStringView name);
    void noteRenamed(QStringView folder, QStringView from, QStringView to);

    // Forgets the folder (or every folder) so the next lookup reads it again.
    void invalidate(const QString &folder);
    void clear();

private:
    struct Folder;
    Folder *lookup(QStringView folder);
    Folder *current(QStringView folder, bool build = true);
    Folder *read(QStringView folder, Folder *previous, Fd fd);
    Folder *noted(QStringView folder);
    void remove(QStringView folder);
    void release();

    QHash<QString, std::shared_ptr<Folder>> m_folders;
    Folder *m_last = nullptr; // the folder looked up last, since one step asks for it repeatedly
    int m_depth = 0; // open operations
    quint64 m_operation = 0; // the outermost operation's number
    int m_holds = 0;
    quint64 m_useCounter = 0; // orders the folders by their last use
    quint64 m_generationCounter = 0; // numbers the readings
};

// The index of the path-taking functions of the file services, and of the program's own work on
// the folders it shows.
DirectoryIndex &programIndex();

} // namespace platform
