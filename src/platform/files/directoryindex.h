#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <deque>
#include <memory>
#include <optional>

namespace platform {

class Fd;

// A per-folder index of folded entry names, so that a case-insensitive lookup in a folder of
// 100,000 entries costs a hash probe and a look at the folder's status rather than a read of the
// whole folder. The program's own moves and deletes keep it current through noteAdded/
// noteRemoved/noteRenamed/noteReplaced, so a batch of N renames costs O(N); any other change
// makes the next check read the folder again.
//
// How a change by someone else is told from the program's own. Each indexed folder is watched
// (inotify), the watch set before the folder is read: every name created, removed or moved in
// it since the reading is reported in order. The program's own changes are noted as they are
// made; a check takes the reports waiting, and the index stays only when each of them is one of
// the program's own changes, in its order, and the folder is still the same folder (device and
// inode). So a change that another program makes at any moment, also between a check and the
// program's own change that follows, shows at the next check, however the folder's timestamps
// move. Where no watch can be set (the system's limit on watches reached), the folder's change
// stamp (times and size) decides instead: it must be the one the index was built or last kept
// at, and the program's own change takes over the folder's new stamp only right after a check;
// a change by someone else in that moment, or in the same tick of the clock, can then go unseen
// until the folder changes again, and the move never replaces, so no file is lost by it.
//
// When the index is checked. Outside an Operation, at every lookup: a stat of the folder's path
// and the reports. Inside one (a single step of work: one rename of a batch, one move), once
// per folder, at its first lookup; every later lookup of that step answers from the same check.
// A change by someone else between that check and the step's move is the race there is between
// any check and the act that follows it: the move is published without replacing, so the exact
// name is never lost, and the next step sees the change.
//
// Held folders. While a Hold lives (a batch), the index keeps each folder it describes open.
// Inside an Operation the check then reads the status through that descriptor (no walk of the
// path), and a move can act through it, so that the check and the move concern one and the
// same folder. The path is still walked at the first check a millisecond or more after the
// last walk, and whenever the folder is read again: a folder moved away or replaced shows at
// once, since its watch reports that. Only a path that comes to lead elsewhere while the folder
// itself stays untouched (an ancestor renamed, a mount laid over it) is seen up to a
// millisecond late; until then the batch goes on in the folder it was working in. Descriptors
// are closed when the last Hold ends: an idle program keeps no folder open (an open one would
// keep a removable medium from being unmounted; a watch does not).
//
// Timestamps, where a folder has no watch. A folder's times move in steps of the kernel's clock
// tick, or of whole seconds on some file systems, so a change made in the same step as the one
// before the folder was read can leave the stamp as it was. An index whose folder changed within
// that span of its reading is "recent": a lookup that finds its stamp unchanged reads the folder
// again, except that a large folder is read again only once the readings have taken no more
// than a small share of the time since the last one (so a batch started right after files were
// copied in is not slowed), and once more when the span has passed. The program's own change
// clears the mark.
//
// Callers verify a hit on disk (lstat) before they act on it, and every move is published
// without replacing.
//
// An index is used on one thread. Code that works on folders is handed the index to use; the
// path-taking functions of the file services (MoveFileA, FindFirstFileA, Dir, DeleteFileA, which
// take no index) share the program's one, programIndex().
class DirectoryIndex
{
public:
    // Whether folders are watched for changes (see above); without, the stamps alone decide, as
    // they do where the system refuses a watch.
    enum class Watching { Changes, StampsOnly };
    explicit DirectoryIndex(Watching watching = Watching::Changes);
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

    // The folder's files that a listing shows, unsorted: regular files and links to them (a
    // link counts as what it points to; one that leads nowhere is left out), neither hidden nor
    // system, as Dir with no attributes asked for tells them. nullopt when the folder cannot be
    // read. The hidden and system attributes are read once per entry and kept with the index (they
    // travel with the program's own renames); a change of those attributes alone by another
    // program, which leaves the folder's names as they are, shows when the folder is read again or
    // when `readAttributesAgain` asks for it. `followedLinks`, when given, tells whether the answer
    // rested on where a link leads (which may change without the folder changing).
    std::optional<QStringList> visibleFiles(const QString &folder, bool readAttributesAgain,
                                            bool *followedLinks = nullptr);

    // The entries of the folder whose names begin with `prefix`, unsorted. Empty when none or
    // when the folder cannot be read.
    QStringList namesBeginningWith(const QString &folder, QStringView prefix);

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
    Probe probe(const QString &folder, const QString &name, bool build = true);

    // Whether the entry of exactly this name is a folder, as the folder's listing gave its type
    // and the program's own renames within the folder carried it; a link is what it points to
    // at the time of the call. nullopt when the listing gave no type, lists no such entry, or
    // the entry is a link that leads nowhere.
    std::optional<bool> listedAsFolder(const QString &folder, const QString &name);

    // Changes whenever the folder's index is built from the disk again, that is whenever the
    // folder was seen changed by someone else (or forgotten); the program's own noted changes
    // leave it as it is. 0 when the folder cannot be indexed. What a caller derives from the
    // folder's entries stays valid while the value stays, if it follows the same changes.
    quint64 generation(const QString &folder);

    // Changes whenever the folder's names change as far as the index knows: a new reading, and
    // each of the program's own noted changes too. 0 when the folder cannot be indexed. A list
    // derived from the names stays valid while the value stays.
    quint64 contentVersion(const QString &folder);

    // Keeps the index current across the program's own changes: the entry was just created
    // or removed (or renamed within the folder) by this process, and the folder's watch will
    // report it so. Where the folder has no watch, its new stamp is taken over, one stat, only
    // when the index was checked against the folder a moment before; an older index is dropped,
    // since it may have missed someone else's change. Each change is noted in the order the
    // folder saw it, and before the folder's next check.
    void noteAdded(const QString &folder, const QString &name);
    void noteRemoved(const QString &folder, const QString &name);
    void noteRenamed(const QString &folder, const QString &from, const QString &to);
    // The entry of this name was replaced by one moved onto it.
    void noteReplaced(const QString &folder, const QString &name);

    // A hash of the name's folded form (see casefold.h), the same for every spelling that folds
    // alike, seeded per run; computed without making the folded text.
    static quint64 foldedHash(QStringView name);

    // Forgets the folder (or every folder) so the next lookup reads it again.
    void invalidate(const QString &folder);
    void clear();

private:
    struct Folder;
    Folder *lookup(const QString &folder);
    Folder *current(const QString &folder, bool build = true);
    Folder *read(QStringView folder, Folder *previous, Fd fd);
    Folder *noted(const QString &folder);
    void remove(QStringView folder);
    void release();
    int watchFolder(int fd, const QByteArray &native);
    void releaseWatch(int watch);
    void expect(Folder *index, bool added, const QString &name);
    void markChanged(int watch, bool gone);
    void drainEvents();
    quint64 hashOf(const QString &name);

    // A change of a name that the program made itself, as its watch will report it.
    struct Expected
    {
        bool added = false; // created or moved in; otherwise removed or moved out
        QString name;
    };
    static constexpr int kNoNotify = -2; // no watching tried yet

    QHash<QString, std::shared_ptr<Folder>> m_folders;
    int m_notify = kNoNotify; // the watches' descriptor, -1 where the system offers none
    QHash<int, int> m_watchUsers; // how many indexes share each watch (spellings of one folder)
    QHash<int, std::deque<Expected>> m_expected; // the program's own changes, in their order
    // The hashes of the names asked for last: a step asks for its two names several times. The
    // copies keep the texts as they were (a change to a shared text makes a new one).
    struct HashedName
    {
        QString name;
        quint64 hash = 0;
    };
    HashedName m_hashed[4];
    int m_nextHashed = 0;
    Folder *m_last = nullptr; // the folder looked up last, since one step asks for it repeatedly
    QString m_lastText; // the text it was asked for under
    int m_depth = 0; // open operations
    quint64 m_operation = 0; // the outermost operation's number
    int m_holds = 0;
    quint64 m_useCounter = 0; // orders the folders by their last use
    quint64 m_generationCounter = 0; // numbers the readings
    quint64 m_versionCounter = 0; // numbers the readings and the noted changes
};

// The index of the path-taking functions of the file services, and of the program's own work on
// the folders it shows.
DirectoryIndex &programIndex();

} // namespace platform
