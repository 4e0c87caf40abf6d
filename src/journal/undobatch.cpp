#include "journal/undobatch.h"

#include "platform/files/fd.h"
#include "platform/files/lasterror.h"
#include "platform/files/pathname.h"
#include "platform/files/syscalls.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using platform::FileIdentity;

namespace {

std::optional<FileIdentity> identityAt(const QString &path)
{
    struct stat st
    {
    };
    if (platform::sys::lstat(platform::nativePath(path).constData(), &st) != 0)
        return std::nullopt;
    return FileIdentity{quint64(st.st_dev), quint64(st.st_ino)};
}

// Whether the two files hold the same bytes (and are both regular files).
bool sameContent(const QString &a, const QString &b)
{
    const platform::Fd one(platform::sys::open(platform::nativePath(a).constData(),
                                               O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    const platform::Fd two(platform::sys::open(platform::nativePath(b).constData(),
                                               O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st1
    {
    };
    struct stat st2
    {
    };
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

// The entries of folders by inode, read once per folder when a file of an interrupted batch is
// at none of the names it may have: the engine may have raised its number in a step whose record
// was lost. Every hit is checked with lstat before it is used.
class FolderScans
{
public:
    std::optional<QString> find(const QString &folder, const FileIdentity &identity)
    {
        auto scan = m_scans.find(folder);
        if (scan == m_scans.end())
            scan = m_scans.insert(folder, read(folder));
        const auto names = scan->equal_range(identity.inode);
        for (auto it = names.first; it != names.second; ++it) {
            const QString path = platform::joinPath(folder, *it);
            if (identityAt(path) == identity)
                return path;
        }
        return std::nullopt;
    }

private:
    static QMultiHash<quint64, QString> read(const QString &folder)
    {
        QMultiHash<quint64, QString> names;
        const platform::DirStream dir(
            platform::sys::opendir(platform::nativePath(folder).constData()));
        if (!dir)
            return names;
        while (const dirent *entry = platform::sys::readdir(dir.get()))
            names.insert(quint64(entry->d_ino), platform::fromNativePath(entry->d_name));
        return names;
    }

    QHash<QString, QMultiHash<quint64, QString>> m_scans;
};

} // namespace

UndoReport undoBatch(BatchJournal &journal, const JournalBatch &batch)
{
    UndoReport report;
    const bool interrupted = batch.state == JournalBatch::State::Interrupted;
    QHash<qsizetype, const JournalRecord *> recordOf;
    for (const JournalRecord &record : batch.records)
        recordOf.insert(record.index, &record);

    // The batch renamed its files in the order of its plan, so that order backwards is newest
    // first; a name one file gave up may have gone to a file after it.
    QList<qsizetype> order;
    if (interrupted) {
        for (qsizetype i = batch.plan.size() - 1; i >= 0; --i)
            order.append(i);
    } else {
        QSet<qsizetype> seen;
        for (auto it = batch.records.crbegin(); it != batch.records.crend(); ++it) {
            if (!seen.contains(it->index)) {
                seen.insert(it->index);
                order.append(it->index);
            }
        }
    }

    QList<UndoItem> deleted;
    FolderScans scans;
    for (const qsizetype index : std::as_const(order)) {
        const JournalStep &step = batch.plan[index];
        const JournalRecord *record = recordOf.value(index);
        const FileIdentity expected
            = record && record->newIdentity ? *record->newIdentity : step.identity;
        UndoItem item;
        item.oldPath = platform::joinPath(step.fromFolder, step.fromName);

        if (record && !record->replaced.isEmpty()) {
            UndoItem gone;
            gone.result = UndoItem::Result::DeletedPermanently;
            gone.oldPath = platform::joinPath(record->toFolder, record->replaced);
            deleted.append(gone);
        }

        QStringList names;
        if (record)
            names.append(platform::joinPath(record->toFolder, record->toName));
        if (interrupted)
            names.append(platform::joinPath(step.toFolder, step.toName));
        item.newPath = names.value(0);
        // An identity the batch could not take ({0, 0}) proves nothing: the file at the name its
        // record gives is taken for the file (it goes back without replacing anything).
        const bool unknown = expected.device == 0 && expected.inode == 0;
        std::optional<QString> found;
        for (const QString &name : std::as_const(names)) {
            const std::optional<FileIdentity> there = identityAt(name);
            if (name != item.oldPath && there
                && (*there == expected || (unknown && record && name == names.first()))) {
                found = name;
                break;
            }
        }
        // A move to another file system copies the file, publishes the copy under its new name
        // and then removes the original; killed on the way, before the step's record (which
        // carries the copy's identity), it leaves a copy that no identity check can prove.
        const QString planned = platform::joinPath(step.toFolder, step.toName);
        const std::optional<FileIdentity> atPlanned
            = interrupted && !record && !found ? identityAt(planned) : std::nullopt;
        const bool otherDevice = atPlanned && atPlanned->device != step.identity.device;
        // What the old name holds now, where the way back depends on it.
        const std::optional<FileIdentity> atOld
            = otherDevice || !found ? identityAt(item.oldPath) : std::nullopt;
        if (otherDevice && atOld == step.identity && sameContent(planned, item.oldPath)) {
            // The original is still there: the copy, byte for byte the same, goes.
            if (platform::sys::unlink(platform::nativePath(planned).constData()) == 0)
                continue;
        }
        if (otherDevice && !atOld) {
            // The original is gone: the copy is the file now, and it goes back under the old
            // name (moved, never replacing, so nothing can be lost even were it another file).
            found = planned;
        }
        if (!found && atOld == step.identity) {
            // Back already (an earlier undo was cut short), or, in an interrupted batch, never
            // renamed: nothing to report for a file the batch did not get to.
            if (record) {
                item.result = UndoItem::Result::AlreadyBack;
                report.items.append(item);
            }
            continue;
        }
        if (!found && interrupted && expected.inode != 0) {
            QStringList folders;
            if (record)
                folders.append(record->toFolder);
            if (!folders.contains(step.toFolder))
                folders.append(step.toFolder);
            for (const QString &folder : std::as_const(folders)) {
                if ((found = scans.find(folder, expected)))
                    break;
            }
        }
        if (!found) {
            if (item.newPath.isEmpty())
                item.newPath = platform::joinPath(step.toFolder, step.toName);
            item.result
                = identityAt(item.newPath) ? UndoItem::Result::Changed : UndoItem::Result::Gone;
            report.items.append(item);
            ++report.left;
            continue;
        }
        item.newPath = *found;
        if (expected == step.identity && identityAt(item.oldPath) == expected) {
            // Both names lead to the file: a rename by a link and the removal of the old name
            // was cut short. Removing the new name is the whole way back.
            if (platform::sys::unlink(platform::nativePath(*found).constData()) == 0) {
                item.result = UndoItem::Result::Restored;
                ++report.restored;
            } else {
                item.result = UndoItem::Result::Failed;
                item.error = platform::FileResult::failure(errno);
                ++report.left;
            }
            report.items.append(item);
            continue;
        }
        if (platform::MoveFileA(*found, item.oldPath)) {
            item.result = UndoItem::Result::Restored;
            ++report.restored;
        } else {
            const int code = platform::GetLastError();
            item.result
                = code == EEXIST ? UndoItem::Result::OldNameTaken : UndoItem::Result::Failed;
            item.error = platform::FileResult::failure(code ? code : EIO);
            ++report.left;
        }
        report.items.append(item);
    }
    report.left += deleted.size();
    report.items.append(deleted);
    journal.markUndone(batch);
    return report;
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
        return QCoreApplication::translate("UndoBatch",
                                           "Not restored: %1 is no longer the file renamed from %2")
            .arg(newPath, oldPath);
    case UndoItem::Result::Gone:
        return QCoreApplication::translate("UndoBatch",
                                           "Not restored: %1 (renamed from %2) is gone")
            .arg(newPath, oldPath);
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
