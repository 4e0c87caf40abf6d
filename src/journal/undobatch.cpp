#include "journal/undobatch.h"

#include "platform/files/fd.h"
#include "platform/files/pathname.h"
#include "platform/files/safefolder.h"
#include "platform/files/syscalls.h"
#include "rename/folderaccess.h"

#include <QCoreApplication>
#include <QHash>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using platform::EntryName;
using platform::FileIdentity;

namespace {

QString pathOf(const EntryName &entry)
{
    return platform::joinPath(entry.folder, entry.name);
}

std::optional<SeenFile> seeAt(const QString &path)
{
    return seeFile(AT_FDCWD, platform::nativePath(path).constData());
}

std::optional<SeenFile> seeAt(const EntryName &entry)
{
    return seeAt(pathOf(entry));
}

// What the file the batch left at a name must be to go back.
struct Expected
{
    FileIdentity identity; // {0, 0}: the batch could not take it
    FileStamp stamp; // the plan's: a rename keeps size, modification time and birth time
    std::optional<MovedStamp> moved; // the record's, where the plan's does not tell the file
    bool byName = false; // its folder renumbers files: the name, size and time tell it

    bool known() const { return identity.device != 0 || identity.inode != 0; }

    bool isTheFile(const SeenFile &seen) const
    {
        // A move whose file could not be looked at after it still recorded the name it gave:
        // the file there is taken for it where it keeps the size and time the plan saw. Without
        // those, nothing tells which file it is.
        if (!known())
            return stamp.taken() && seen.stamp.size == stamp.size
                && seen.stamp.modified == stamp.modified;
        if (byName) {
            return stamp.taken() && seen.identity.device == identity.device
                && seen.stamp.size == stamp.size && seen.stamp.modified == stamp.modified;
        }
        if (seen.identity != identity)
            return false;
        if (moved) {
            if (moved->born != 0)
                return seen.stamp.born == moved->born;
            return seen.changed == moved->changed
                && (!stamp.taken()
                    || (seen.stamp.size == stamp.size && seen.stamp.modified == stamp.modified));
        }
        if (!stamp.taken()) // a journal written before stamps were kept
            return true;
        if (stamp.born != 0)
            return seen.stamp.born == stamp.born;
        return seen.stamp.size == stamp.size && seen.stamp.modified == stamp.modified;
    }
};

// The file the plan took, at its old name.
Expected original(const JournalStep &step)
{
    return Expected{step.identity, step.stamp, std::nullopt, false};
}

// Whether the two files hold the same bytes (and are both regular files).
bool sameContent(const QString &a, const QString &b)
{
    const platform::Fd one(platform::sys::open(platform::nativePath(a).constData(),
                                               O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    const platform::Fd two(platform::sys::open(platform::nativePath(b).constData(),
                                               O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st1 = {};
    struct stat st2 = {};
    if (!one.valid() || !two.valid() || platform::sys::fstat(one.get(), &st1) != 0
        || platform::sys::fstat(two.get(), &st2) != 0 || !S_ISREG(st1.st_mode)
        || !S_ISREG(st2.st_mode) || st1.st_size != st2.st_size)
        return false;
    char x[65536];
    char y[65536];
    for (;;) {
        const ssize_t n = platform::sys::read(one.get(), x, sizeof x);
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        ssize_t got = 0;
        while (got < n) {
            const ssize_t m = platform::sys::read(two.get(), y + got, size_t(n - got));
            if (m <= 0)
                return false;
            got += m;
        }
        if (std::memcmp(x, y, size_t(n)) != 0)
            return false;
    }
}

// The entries of a folder, read once.
QList<std::pair<quint64, QByteArray>> entriesOf(const QString &folder)
{
    QList<std::pair<quint64, QByteArray>> entries;
    const platform::DirStream dir(platform::sys::opendir(platform::nativePath(folder).constData()));
    if (!dir)
        return entries;
    while (const dirent *entry = platform::sys::readdir(dir.get())) {
        const QByteArrayView name(entry->d_name);
        if (name != "." && name != "..")
            entries.append({quint64(entry->d_ino), name.toByteArray()});
    }
    return entries;
}

// The entries of folders by inode, read once per folder when a file of an interrupted batch is
// at none of the names it may have: the engine may have raised its number in a step whose record
// was lost, or the plan had no new names. Every hit is looked at before it is used.
class FolderScans
{
public:
    std::optional<EntryName> find(const QString &folder, const Expected &expected)
    {
        auto scan = m_scans.find(folder);
        if (scan == m_scans.end()) {
            QMultiHash<quint64, QString> names;
            for (const auto &[inode, name] : entriesOf(folder))
                names.insert(inode, platform::fromNativePath(name));
            scan = m_scans.insert(folder, names);
        }
        const auto names = scan->equal_range(expected.identity.inode);
        for (auto it = names.first; it != names.second; ++it) {
            EntryName entry{folder, *it};
            if (const std::optional<SeenFile> seen = seeAt(entry);
                seen && expected.isTheFile(*seen))
                return entry;
        }
        return std::nullopt;
    }

private:
    QHash<QString, QMultiHash<quint64, QString>> m_scans;
};

// "<prefix><pid>-<n><rest>": the rest, where the name is one of process `pid`'s.
std::optional<QByteArrayView> ofProcess(QByteArrayView name, QByteArrayView prefix, qint64 pid)
{
    if (!name.startsWith(prefix))
        return std::nullopt;
    const QByteArray id = QByteArray::number(pid) + '-';
    QByteArrayView rest = name.sliced(prefix.size());
    if (!rest.startsWith(id))
        return std::nullopt;
    rest = rest.sliced(id.size());
    qsizetype digits = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9')
        ++digits;
    if (digits == 0)
        return std::nullopt;
    return rest.sliced(digits);
}

// Whether each folder of a batch is the one it used, looked at once per folder.
class FolderChecks
{
public:
    explicit FolderChecks(const JournalBatch &batch)
        : m_batch(batch)
    { }

    // Success where `folder` may be touched; else why not.
    platform::FileResult check(const QString &folder) { return checked(folder).result; }

    // The device of a folder that may be touched; 0 for any other.
    quint64 device(const QString &folder) { return checked(folder).device; }

private:
    struct Checked
    {
        platform::FileResult result;
        quint64 device = 0;
    };

    const Checked &checked(const QString &folder)
    {
        auto known = m_checked.constFind(folder);
        if (known == m_checked.cend()) {
            Checked looked;
            looked.result = look(folder, &looked.device);
            if (!looked.result)
                looked.device = 0;
            known = m_checked.insert(folder, looked);
        }
        return *known;
    }

    platform::FileResult look(const QString &folder, quint64 *device) const
    {
        const auto recorded = m_batch.folderIdentity.constFind(folder);
        const bool hasRecord = recorded != m_batch.folderIdentity.cend();
        platform::OpenedFolder opened = platform::openFolderWithoutLinks(folder);
        if (!opened) {
            // A path through a link (a home folder on another disk, say) is the batch's folder
            // only where the identity it recorded proves it.
            if (opened.result.code() != ELOOP || !hasRecord)
                return opened.result;
            opened.fd = platform::Fd(platform::sys::open(platform::nativePath(folder).constData(),
                                                         O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (!opened.fd.valid())
                return platform::FileResult::failure(errno);
        }
        struct stat st = {};
        if (platform::sys::fstat(opened.fd.get(), &st) != 0)
            return platform::FileResult::failure(errno);
        *device = quint64(st.st_dev);
        if (hasRecord && *recorded != FileIdentity{quint64(st.st_dev), quint64(st.st_ino)})
            return platform::FileResult::failure(ESTALE);
        return {};
    }

    const JournalBatch &m_batch;
    QHash<QString, Checked> m_checked;
};

// Every folder `batch` names: where its files were, where they were to go, where they went.
QSet<QString> foldersOf(const JournalBatch &batch)
{
    QSet<QString> folders;
    for (const JournalStep &step : batch.plan) {
        folders.insert(step.fromFolder);
        folders.insert(step.toFolder);
    }
    for (const JournalRecord &record : batch.records)
        folders.insert(record.toFolder);
    return folders;
}

// settleLeftovers, with the folder checks of the undo it comes before.
qsizetype settle(const JournalBatch &batch, FolderChecks &checks)
{
    // Only an interrupted batch that says which process ran it: its process is gone (a running
    // batch holds its journal's lock), and a name alone proves nothing.
    if (batch.state != JournalBatch::State::Interrupted || batch.pid <= 0
        || batch.pid == ::getpid())
        return 0;
    QHash<quint64, const JournalStep *> byInode;
    for (const JournalStep &step : batch.plan)
        byInode.insert(step.identity.inode, &step);
    qsizetype back = 0;
    for (const QString &folder : foldersOf(batch)) {
        if (!checks.check(folder))
            continue;
        const platform::Fd dir(platform::sys::open(platform::nativePath(folder).constData(),
                                                   O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!dir.valid())
            continue;
        for (const auto &[inode, name] : entriesOf(folder)) {
            if (const std::optional<QByteArrayView> rest
                = ofProcess(name, ".varnoke-move-", batch.pid);
                rest && *rest == ".tmp") {
                struct stat st = {};
                if (platform::sys::fstatat(dir.get(), name.constData(), &st, AT_SYMLINK_NOFOLLOW)
                        == 0
                    && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
                    platform::sys::unlinkat(dir.get(), name.constData(), 0);
                continue;
            }
            if (!ofProcess(name, ".varnoke-rename-", batch.pid))
                continue;
            const std::optional<SeenFile> seen = seeFile(dir.get(), name.constData());
            const auto candidates = byInode.equal_range(inode);
            for (auto it = candidates.first; it != candidates.second; ++it) {
                const JournalStep &step = **it;
                if (step.fromFolder != folder || !seen || !original(step).isTheFile(*seen))
                    continue;
                if (platform::renameWithoutReplacing(dir.get(), name.constData(), dir.get(),
                                                     platform::KernelName(step.fromName).get(),
                                                     false))
                    ++back;
                break;
            }
        }
    }
    return back;
}

} // namespace

qsizetype settleLeftovers(const JournalBatch &batch)
{
    FolderChecks checks(batch);
    return settle(batch, checks);
}

qsizetype renamedSoFar(const JournalBatch &batch)
{
    QHash<QString, QList<qsizetype>> byFolder;
    for (qsizetype i = 0; i < batch.plan.size(); ++i)
        byFolder[batch.plan[i].fromFolder].append(i);
    qsizetype renamed = 0;
    for (auto it = byFolder.cbegin(); it != byFolder.cend(); ++it) {
        QStringList names;
        names.reserve(it->size());
        for (const qsizetype i : *it)
            names.append(batch.plan[i].fromName);
        QList<FileStamp> stamps;
        const QList<FileIdentity> now = identitiesIn(it.key(), names, &stamps);
        for (qsizetype k = 0; k < it->size(); ++k) {
            const JournalStep &step = batch.plan[it->at(k)];
            SeenFile seen;
            seen.identity = now[k];
            seen.stamp = stamps[k];
            if (now[k] == FileIdentity{} || !original(step).isTheFile(seen))
                ++renamed;
        }
    }
    return renamed;
}

struct UndoSteps::Private
{
    Private(BatchJournal &journal, const JournalBatch &batch, platform::DirectoryIndex &index)
        : journal(journal)
        , batch(batch)
        , interrupted(batch.state == JournalBatch::State::Interrupted)
        , folders(index)
        , checks(this->batch)
    { }

    void undo(qsizetype index);
    bool renumbers(const QString &folder) const { return batch.renumbering.contains(folder); }
    // Removes the name, keeping the index current.
    platform::FileResult remove(const EntryName &entry);

    BatchJournal &journal;
    // A copy, so that the undo may outlive the caller's batch: the lists are shared, not copied,
    // and `recordOf` points into this one.
    const JournalBatch batch;
    const bool interrupted;
    DiskFolders folders;
    FolderChecks checks;
    FolderScans scans;
    QHash<qsizetype, const JournalRecord *> recordOf;
    QList<qsizetype> order; // plan entries, newest first
    qsizetype position = 0; // in `order`
    QList<UndoItem> deleted;
    UndoReport report;
    bool finished = false;
};

platform::FileResult UndoSteps::Private::remove(const EntryName &entry)
{
    if (platform::sys::unlink(platform::nativePath(pathOf(entry)).constData()) != 0)
        return platform::FileResult::failure(errno);
    folders.index().noteRemoved(entry.folder, entry.name);
    return {};
}

UndoSteps::UndoSteps(BatchJournal &journal, const JournalBatch &batch,
                     platform::DirectoryIndex &index)
    : d(std::make_unique<Private>(journal, batch, index))
{
    const JournalBatch &b = d->batch;
    for (const JournalRecord &record : b.records)
        d->recordOf.insert(record.index, &record);
    // Each folder is looked at once, before anything moves; the answers hold for the whole undo.
    for (const QString &folder : foldersOf(b))
        d->checks.check(folder);
    if (d->interrupted)
        d->report.restored += settle(b, d->checks);

    // The batch renamed its files in the order of its plan, so that order backwards is newest
    // first; a name one file gave up may have gone to a file after it.
    if (d->interrupted) {
        d->order.reserve(b.plan.size());
        for (qsizetype i = b.plan.size() - 1; i >= 0; --i)
            d->order.append(i);
    } else {
        QSet<qsizetype> seen;
        for (auto it = b.records.crbegin(); it != b.records.crend(); ++it) {
            if (!seen.contains(it->index)) {
                seen.insert(it->index);
                d->order.append(it->index);
            }
        }
    }
    // The folders stay open while the undo goes on, so that a move acts in the folder checked.
    d->folders.beginBatch();
}

UndoSteps::~UndoSteps()
{
    d->folders.endBatch();
}

qsizetype UndoSteps::total() const
{
    return d->order.size();
}

qsizetype UndoSteps::done() const
{
    return d->position;
}

bool UndoSteps::atEnd() const
{
    return d->position >= d->order.size();
}

void UndoSteps::next()
{
    if (atEnd() || d->finished)
        return;
    d->folders.beginStep();
    const auto stepEnds = qScopeGuard([this] { d->folders.endStep(); });
    d->undo(d->order[d->position++]);
}

UndoReport UndoSteps::finish()
{
    if (!d->finished) {
        d->finished = true;
        d->folders.endBatch();
        UndoReport &report = d->report;
        // What "Overwrite existing" deleted comes last, once for each file looked at.
        report.left += d->deleted.size();
        report.items.append(d->deleted);
        if (atEnd())
            d->journal.markUndone(d->batch);
        else
            report.untried = d->order.size() - d->position;
    }
    return d->report;
}

void UndoSteps::Private::undo(qsizetype index)
{
    const JournalStep &step = batch.plan[index];
    const JournalRecord *record = recordOf.value(index);
    const QString newFolder = record ? record->toFolder : step.toFolder;
    Expected expected{record && record->newIdentity ? *record->newIdentity : step.identity,
                      step.stamp, record ? record->moved : std::nullopt, renumbers(newFolder)};
    const Expected atFirst = original(step);
    const EntryName old{step.fromFolder, step.fromName};
    UndoItem item;
    item.oldPath = pathOf(old);
    const bool toTouch = record || interrupted;
    if (toTouch) {
        QStringList touched{step.fromFolder, newFolder};
        if (interrupted && step.toFolder != newFolder)
            touched.append(step.toFolder);
        const auto refused = std::find_if(touched.cbegin(), touched.cend(),
                                          [this](const QString &f) { return !checks.check(f); });
        if (refused != touched.cend() && !record && *refused != step.fromFolder) {
            // A file the killed batch never got to, still at its old name, is nothing to
            // report for a folder it was to go to.
            const std::optional<SeenFile> atOld = seeAt(old);
            if (atOld && atFirst.isTheFile(*atOld))
                return;
        }
        if (refused != touched.cend()) {
            item.result = UndoItem::Result::FolderChanged;
            item.newPath = record ? platform::joinPath(record->toFolder, record->toName)
                                  : platform::joinPath(step.toFolder, step.toName);
            item.lookedIn = *refused;
            item.error = checks.check(*refused);
            report.items.append(item);
            ++report.left;
            return;
        }
    }

    if (record && !record->replaced.isEmpty()) {
        UndoItem gone;
        gone.result = UndoItem::Result::DeletedPermanently;
        gone.oldPath = platform::joinPath(record->toFolder, record->replaced);
        deleted.append(gone);
    }

    // The names that may hold the file: the record's, else (interrupted) the plan's.
    QList<EntryName> names;
    if (record)
        names.append(EntryName{record->toFolder, record->toName});
    const EntryName planned{step.toFolder, step.toName};
    const QString plannedPath = pathOf(planned);
    if (interrupted && (names.isEmpty() || pathOf(names.front()) != plannedPath))
        names.append(planned);
    names.removeIf([&item](const EntryName &name) { return pathOf(name) == item.oldPath; });
    item.newPath = names.isEmpty() ? QString() : pathOf(names.front());
    // Without an identity only the name the record gives can hold the file.
    if (!expected.known() && !record)
        return;
    if (!expected.known() && !expected.stamp.taken()) {
        item.result = UndoItem::Result::Unidentified;
        if (item.newPath.isEmpty())
            item.newPath = item.oldPath;
        report.items.append(item);
        ++report.left;
        return;
    }
    if (!expected.known())
        names = names.first(std::min<qsizetype>(names.size(), 1));
    std::optional<EntryName> found;
    for (const EntryName &name : std::as_const(names)) {
        if (const std::optional<SeenFile> there = seeAt(name);
            there && expected.isTheFile(*there)) {
            found = name;
            break;
        }
    }
    // A move to another file system copies the file, publishes the copy under its new name
    // and then removes the original; killed on the way, before the step's record (which
    // carries the copy's identity), it leaves a copy that no identity check can prove.
    const std::optional<SeenFile> atPlanned
        = interrupted && !record && !found && plannedPath != item.oldPath ? seeAt(planned)
                                                                          : std::nullopt;
    const bool otherDevice = atPlanned && atPlanned->identity.device != step.identity.device;
    // What the old name holds now, where the way back depends on it.
    const std::optional<SeenFile> atOld = otherDevice || !found ? seeAt(old) : std::nullopt;
    const bool originalAtOld = atOld && atFirst.isTheFile(*atOld);
    if (otherDevice && originalAtOld) {
        // The original is still there: the copy goes only when it is byte for byte the same.
        if (sameContent(plannedPath, item.oldPath) && remove(planned))
            return;
        item.newPath = plannedPath;
        item.result = UndoItem::Result::CopyDiffers;
        report.items.append(item);
        ++report.left;
        return;
    }
    if (otherDevice && !atOld
        && (!step.stamp.taken()
            || (atPlanned->stamp.size == step.stamp.size
                && atPlanned->stamp.modified == step.stamp.modified))) {
        // The original is gone: the copy, which keeps its size and time, is the file now,
        // and it goes back under the old name (moved, never replacing).
        found = planned;
    }
    // A move back to the old file system copies the file, so one that an earlier undo (cut short)
    // brought back from another has a number of its own at its old name, on the old file system,
    // and the size and modification time the copy kept.
    const quint64 newDevice = checks.device(newFolder);
    const bool copiedBack = !found && atOld && !originalAtOld && atOld->regular && !expected.byName
        && step.stamp.taken() && newDevice != 0 && newDevice != step.identity.device
        && atOld->identity.device == step.identity.device && atOld->stamp.size == step.stamp.size
        && atOld->stamp.modified == step.stamp.modified;
    if (!found && (originalAtOld || copiedBack)) {
        // Back already (an earlier undo was cut short), or, in an interrupted batch, never
        // renamed: nothing to report for a file the batch did not get to.
        if (record) {
            item.result = UndoItem::Result::AlreadyBack;
            report.items.append(item);
        }
        return;
    }
    // Found by its number alone only where its stamp proves it: a journal without stamps
    // (written before they were kept) is taken at its names, never searched.
    if (!found && interrupted && !expected.byName && expected.known() && expected.stamp.taken()) {
        QStringList searched{newFolder};
        if (!searched.contains(step.toFolder))
            searched.append(step.toFolder);
        for (const QString &folder : std::as_const(searched)) {
            found = scans.find(folder, expected);
            if (found)
                break;
        }
    }
    if (!found) {
        if (item.newPath.isEmpty())
            item.lookedIn = newFolder;
        const std::optional<SeenFile> there
            = item.newPath.isEmpty() ? std::nullopt : seeAt(item.newPath);
        item.result = there ? UndoItem::Result::Changed : UndoItem::Result::Gone;
        item.proved = !expected.byName
            && (expected.moved ? expected.moved->born != 0 : expected.stamp.born != 0);
        report.items.append(item);
        ++report.left;
        return;
    }
    item.newPath = pathOf(*found);
    if (!expected.byName && expected.identity == step.identity && (atOld ? originalAtOld : [&] {
            const std::optional<SeenFile> there = seeAt(old);
            return there && atFirst.isTheFile(*there);
        }())) {
        // Both names lead to the file: a rename by a link and the removal of the old name
        // was cut short. Removing the new name is the whole way back.
        item.error = remove(*found);
        if (item.error) {
            item.result = UndoItem::Result::Restored;
            ++report.restored;
        } else {
            item.result = UndoItem::Result::Failed;
            ++report.left;
        }
        report.items.append(item);
        return;
    }
    item.error = folders.move(*found, old, nullptr);
    if (item.error) {
        item.result = UndoItem::Result::Restored;
        ++report.restored;
    } else {
        item.result = item.error.code() == EEXIST ? UndoItem::Result::OldNameTaken
                                                  : UndoItem::Result::Failed;
        ++report.left;
    }
    report.items.append(item);
}

UndoReport undoBatch(BatchJournal &journal, const JournalBatch &batch,
                     platform::DirectoryIndex &index)
{
    UndoSteps steps(journal, batch, index);
    while (!steps.atEnd())
        steps.next();
    return steps.finish();
}

QString describe(const UndoItem &item)
{
    const QString oldPath = platform::displayName(item.oldPath);
    const QString newPath = platform::displayName(item.newPath);
    switch (item.result) {
    case UndoItem::Result::Restored:
        return QCoreApplication::translate("UndoBatch", "Restored %1 (was %2)")
            .arg(oldPath, newPath);
    case UndoItem::Result::AlreadyBack:
        return QCoreApplication::translate("UndoBatch", "%1 is back already").arg(oldPath);
    case UndoItem::Result::Changed:
        if (item.proved)
            return QCoreApplication::translate(
                       "UndoBatch",
                       "Not restored: %1 is another file now, not the one renamed from %2")
                .arg(newPath, oldPath);
        return QCoreApplication::translate(
                   "UndoBatch",
                   "Not restored: %1 is another file now, or was changed since, which its file "
                   "system cannot tell apart; it was renamed from %2")
            .arg(newPath, oldPath);
    case UndoItem::Result::Gone:
        if (!item.lookedIn.isEmpty())
            return QCoreApplication::translate(
                       "UndoBatch",
                       "Not restored: %1 was not found in %2, where it was to go, under any name")
                .arg(oldPath, platform::displayName(item.lookedIn));
        return QCoreApplication::translate(
                   "UndoBatch", "Not restored: %1 was expected at %2, and nothing is there now")
            .arg(oldPath, newPath);
    case UndoItem::Result::Unidentified:
        return QCoreApplication::translate("UndoBatch",
                                           "Not restored: %1 stays where it is, since the rename "
                                           "could not record which file it was")
            .arg(newPath);
    case UndoItem::Result::CopyDiffers:
        return QCoreApplication::translate(
                   "UndoBatch",
                   "Both kept: %1 is back, and %2, a copy cut short that differs from it, stays")
            .arg(oldPath, newPath);
    case UndoItem::Result::FolderChanged: {
        QString why = item.error.message();
        if (item.error.code() == ESTALE)
            why = QCoreApplication::translate("UndoBatch", "another folder has its path now");
        else if (item.error.code() == ELOOP)
            why = QCoreApplication::translate("UndoBatch",
                                              "its path leads through a symbolic link now");
        return QCoreApplication::translate(
                   "UndoBatch",
                   "Not restored: %1 stays where it is, since %2 is not the folder the rename "
                   "used: %3")
            .arg(newPath, platform::displayName(item.lookedIn), why);
    }
    case UndoItem::Result::OldNameTaken:
        return QCoreApplication::translate("UndoBatch",
                                           "Not restored: %1 stays where it is, since %2 is taken")
            .arg(newPath, oldPath);
    case UndoItem::Result::Failed:
        return QCoreApplication::translate("UndoBatch",
                                           "Not restored: %1 could not be moved back to %2: %3")
            .arg(newPath, oldPath, item.error.message());
    case UndoItem::Result::DeletedPermanently:
        return QCoreApplication::translate(
                   "UndoBatch", "Cannot be restored: %1 was overwritten and deleted permanently")
            .arg(oldPath);
    }
    return QString();
}

QString describeUntried(const UndoReport &report)
{
    if (!report.cancelled())
        return QString();
    // Each count picks the text for one or for many, so that the English texts read right
    // without a translation.
    const int untried = static_cast<int>(report.untried);
    return untried == 1
        ? QCoreApplication::translate("UndoBatch",
                                      "Cancelled: %Ln file was not tried and stays where the "
                                      "rename put it; the next undo takes this batch again",
                                      nullptr, untried)
        : QCoreApplication::translate("UndoBatch",
                                      "Cancelled: %Ln files were not tried and stay where the "
                                      "rename put them; the next undo takes this batch again",
                                      nullptr, untried);
}
