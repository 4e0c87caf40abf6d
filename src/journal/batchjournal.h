#pragma once

#include "platform/files/fileops.h"
#include "platform/files/fileresult.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

struct RenameOutcome;

// What tells a file from one that got its device and inode number after it (a number the file
// system gave again, once the file was gone): its size and modification time, which a rename
// keeps, and its birth time where the file system keeps one.
struct FileStamp
{
    qint64 size = -1; // -1: not taken (a journal written before stamps were kept)
    qint64 modified = 0; // nanoseconds since the epoch
    qint64 born = 0; // nanoseconds since the epoch; 0 where the file system keeps no birth time

    bool taken() const { return size >= 0; }
    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};

// What a file is after a move of the batch, where its plan does not tell it: its birth time
// (a copy's is its own), else the change time the move left.
struct MovedStamp
{
    qint64 born = 0;
    qint64 changed = 0;

    friend bool operator==(const MovedStamp &, const MovedStamp &) = default;
};

// One file of a batch as planned before the batch touches anything: where it is, which file it
// is, and where it is to go.
struct JournalStep
{
    QString fromFolder;
    QString fromName;
    platform::FileIdentity identity; // {0, 0} where it could not be taken
    QString toFolder;
    QString toName;
    FileStamp stamp; // as taken with the identity

    friend bool operator==(const JournalStep &, const JournalStep &) = default;
};

// A step of a plan as begin() reads it: the texts are the caller's, held while begin() runs.
struct JournalStepView
{
    const QString &fromFolder;
    const QString &fromName;
    platform::FileIdentity identity;
    const QString &toFolder;
    const QString &toName;
    FileStamp stamp = {};
};

// A step the batch completed: plan entry `index` got this name. Where the engine had to raise
// the number, the name differs from the planned one; `replaced` names the file "Overwrite
// existing" deleted under it; `newIdentity` is the file's identity after a move that copied it
// (to another file system), or {0, 0} where the move left it unknown.
struct JournalRecord
{
    qsizetype index = 0;
    QString toFolder;
    QString toName;
    QString replaced;
    std::optional<platform::FileIdentity> newIdentity;
    std::optional<MovedStamp> moved; // where the plan's stamp does not tell the file after it
};

// A batch as read back from its file. The summary (state, counts, marks) comes with every
// listing; `plan` and `records` only from BatchJournal::load.
struct JournalBatch
{
    enum class State {
        Running, // its program is still working on it
        Interrupted, // no end was recorded and its program is gone: killed, or the power failed
        Ended,
        Cancelled, // ended by the user before its last file
    };

    QString path;
    quint64 sequence = 0; // grows with every batch of the folder
    QDateTime started; // UTC
    State state = State::Interrupted;
    bool undone = false;
    bool kept = false; // the user chose to keep an interrupted batch as it stands
    qsizetype planned = 0;
    qsizetype done = 0; // steps recorded
    // The identity of each folder the batch names, taken when it first named it; a folder it
    // could not look at then, or of a batch written without them, has none.
    QHash<QString, platform::FileIdentity> folderIdentity;
    QList<JournalStep> plan;
    QList<JournalRecord> records; // in the order they were made
    // Folders whose file system gave the batch's files other inode numbers when it renamed
    // them (sshfs, some FUSE file systems): there a file is told by its name, size and
    // modification time.
    QStringList renumbering;
    qint64 pid = 0; // the process that ran the batch; 0 where not recorded

    bool interrupted() const { return state == State::Interrupted; }
};

// A file as one look at it finds it now, its link not followed.
struct SeenFile
{
    platform::FileIdentity identity;
    FileStamp stamp;
    qint64 changed = 0; // the change time, in nanoseconds since the epoch
    bool regular = false; // a regular file (not a link, folder or device)
};
// `name` relative to the folder open as `dirFd` (or AT_FDCWD and a path); nullopt where nothing
// is there or it cannot be looked at.
std::optional<SeenFile> seeFile(int dirFd, const char *name);

// The identities of `names` in `folder`, taken without following a link at the end, through the
// folder opened once (for a large batch on a few threads at once); {0, 0} for a name that is not
// there. Where `stamps` is given, it gets each file's stamp, taken in the same look. Where
// `trouble` is given, it gets the first failure other than a name not there: a folder that cannot
// be opened, a file that cannot be looked at (a batch must not rename files it cannot tell).
QList<platform::FileIdentity> identitiesIn(const QString &folder, const QStringList &names,
                                           QList<FileStamp> *stamps = nullptr,
                                           platform::FileResult *trouble = nullptr);

// The plan of a batch of `names` in `sourceFolder`, each to go where the outcome the engine
// planned for it says (RenameEngine::plan; an outcome without a name plans the file to stay),
// with the identities taken now; `trouble` as for identitiesIn.
QList<JournalStep> journalPlan(const QString &sourceFolder, const QStringList &names,
                               const QList<RenameOutcome> &planned,
                               platform::FileResult *trouble = nullptr);

// The journal of batches: one file per batch in one folder, private to the user. A batch writes
// its plan and makes it durable before its first file is touched (begin), then records each step
// as it happens, buffered and handed to the system in groups without syncing (a step lost in a
// crash is found on disk again by the undo), and finally its end. The newest kBatchesKept batches
// stay; older ones are removed when a batch begins.
//
// Names are kept as the exact bytes the system knows them by, so a name that is not UTF-8 comes
// back unchanged. A batch file that cannot be read (not a journal, cut short inside its plan, a
// broken line before its last) is renamed aside as "<name>.damaged" (or "<name>.N.damaged") and
// the listing goes on without it; the last line of a batch whose program was killed may be cut
// short, and that is no damage.
//
// A running batch holds a lock on its file, so a reader tells a batch in progress (in this or
// another program) from one whose program is gone. Used on one thread.
//
// A journal is obeyed only where it is the user's own, since an undo moves files wherever it
// says: the folder must be no symbolic link, belong to the effective user and be writable by no
// one else (no group or other write bit), or nothing in it is read and no batch is written
// there; a batch file must be a regular file of the user's that no one else can write, or it is
// left alone (not set aside: it is not ours to touch) and named in ignored().
class BatchJournal
{
public:
    static constexpr int kBatchesKept = 20;

    // `directory` is made (mode 0700, its parents as the umask has them) when a batch begins.
    explicit BatchJournal(QString directory = defaultDirectory());
    // Hands buffered steps to the system; a batch not ended stays without an end, as after a
    // kill.
    ~BatchJournal();
    BatchJournal(const BatchJournal &) = delete;
    BatchJournal &operator=(const BatchJournal &) = delete;

    // $XDG_STATE_HOME/varnoke where that is an absolute path, else ~/.local/state/varnoke.
    static QString defaultDirectory();
    QString directory() const;

    // Whether the folder may be believed (see above); a folder that is not there yet may, as
    // begin() makes it private. Otherwise fails with ELOOP (a symbolic link), ENOTDIR (no
    // folder), EPERM (another user's), EACCES (others can write to it) or the error of opening
    // it, and `why`, where given, says so in words, naming the folder and how to mend it.
    platform::FileResult trusted(QString *why = nullptr) const;
    // Why the last begin(), batches() or load() refused the folder, in words; empty when it did
    // not.
    QString refusal() const;

    // Starts a batch: writes the plan to a new batch file, synced with its folder, and removes
    // batches beyond the newest kBatchesKept. On failure nothing of the batch is recorded, and
    // the caller decides whether to rename without a journal. A batch still open is ended first.
    platform::FileResult begin(const QList<JournalStep> &plan);
    // The same for a plan of `count` steps read one at a time by `stepAt(i)`, so that a plan of
    // 100,000 files is never held whole, nor its text. A large plan is read on a few threads at
    // once: `stepAt` only reads.
    platform::FileResult begin(qsizetype count,
                               const std::function<JournalStepView(qsizetype)> &stepAt);
    // As begin(journalPlan(sourceFolder, names, planned)), step by step, failing where a file
    // cannot be looked at (identitiesIn's `trouble`); a file beyond the
    // outcomes is planned to keep its name in `targetFolder` where one is given (a batch too
    // large to be played through first), so that the undo of a killed batch looks for it there.
    platform::FileResult begin(const QString &sourceFolder, const QStringList &names,
                               const QList<RenameOutcome> &planned,
                               const QString &targetFolder = {});
    // The same with the identities and stamps of `names` taken already (identitiesIn).
    platform::FileResult begin(const QString &sourceFolder, const QStringList &names,
                               const QList<RenameOutcome> &planned, const QString &targetFolder,
                               const QList<platform::FileIdentity> &identities,
                               const QList<FileStamp> &stamps);
    // Records that plan entry `index` now has the name `toName` in `toFolder`. Where the file
    // left its folder and no `newIdentity` is given, the identity it has now is taken here and
    // recorded where it is not the planned one (a copy), as 0:0 where it cannot be taken.
    void stepDone(qsizetype index, const QString &toFolder, const QString &toName,
                  const QString &replacedName = {},
                  const platform::FileIdentity *newIdentity = nullptr);
    // The same from the engine's outcome; nothing is recorded for a file it did not rename.
    void stepDone(qsizetype index, const RenameOutcome &outcome);
    // Records the end of the batch and hands everything to the system (no sync: a batch whose
    // end is lost reads as interrupted, and its undo checks the disk).
    void end(bool cancelled = false);
    bool isRecording() const;
    // The file of the batch begun last (as JournalBatch::path names it), also once it has ended;
    // empty before a batch has begun.
    QString lastBatch() const;

    // Every batch of the folder, newest first, as summaries; damaged files are set aside.
    QList<JournalBatch> batches();
    // The newest batch that is not undone and not running, loaded; nullopt when there is none.
    std::optional<JournalBatch> newestToUndo();
    std::optional<JournalBatch> newestToUndo(const QList<JournalBatch> &listed);
    // The newest batch that was interrupted and is neither undone nor kept, loaded.
    std::optional<JournalBatch> interruptedBatch();
    // The same among batches listed already (by batches()), so that one listing serves a caller
    // that asks more than one question of it.
    std::optional<JournalBatch> interruptedBatch(const QList<JournalBatch> &listed);
    // The batch of the file at `path`, loaded; nullopt (and the file set aside when damaged)
    // when it cannot be read.
    std::optional<JournalBatch> load(const QString &path);

    // Marks a batch undone (the next undo takes the one before) or kept (an interrupted batch
    // is not offered for undo again at start-up). Synced.
    platform::FileResult markUndone(const JournalBatch &batch);
    platform::FileResult markKept(const JournalBatch &batch);

    // The files set aside as damaged by this journal so far, as their new paths.
    QStringList setAside() const;
    // The batch files left alone so far as not the user's own (see above), or as too much to
    // read, each as "<path>: <why>".
    QStringList ignored() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
