#include "rename/renameengine.h"

#include "platform/files/casefold.h"
#include "platform/files/directoryindex.h"
#include "platform/files/fileattributes.h"
#include "platform/files/fileops.h"
#include "platform/files/findfile.h"
#include "platform/files/pathname.h"
#include "platform/files/wildcard.h"
#include "rename/folderaccess.h"
#include "rename/renamenames.h"

#include <QDebug>
#include <QHash>
#include <QSet>

#include <cerrno>

#include <exception>
#include <limits>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <sys/stat.h>

using namespace platform;

namespace {

constexpr qint32 kMaxLong = std::numeric_limits<qint32>::max();

// A folder text as the engine uses it, worked out once per batch.
struct Folder
{
    bool valid = false; // the text normalizes
    QString normalized; // absolute and normalized, in the caller's spelling, ending in "/"
    QString path; // the same in its stored spelling where the folder exists, ending in "/"
    QString key; // path without its trailing "/" ("/" for the root), as the index takes it
    qsizetype nativeSize = 0; // bytes of path on its way to the kernel
};

// One name looked up in a folder, as the file information object would report it.
struct Entry
{
    bool valid = false; // the path normalizes and fits the platform's limits
    bool exists = false;
    QString name; // the stored spelling when it exists, else as composed
    // The full path name is this folder text (the stored spelling when the entry exists, else
    // the caller's) and the name.
    const QString *prefix = nullptr;
    const QString *folder = nullptr; // the stored spelling of the folder
    const struct Folder *home = nullptr; // the folder it is looked up in

    // Where the entry is, or would be: the stored folder and the name. Made only when asked
    // for, since a collision search passes over many names it never acts on.
    const QString &path() const
    {
        if (m_path.isEmpty() && folder)
            m_path = joinPath(*folder, name);
        return m_path;
    }

    // Folder texts end in "/" and names hold none, so the full path names are equal exactly
    // when both halves are.
    bool sameFullPathName(const Entry &other) const
    {
        return (prefix == other.prefix || *prefix == *other.prefix) && name == other.name;
    }

private:
    mutable QString m_path;
};

// The text after the last period of a stored file name; empty without a period.
QStringView extensionOf(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QStringView() : QStringView(fileName).mid(dot + 1);
}

// The last name of a path alone, as written: a trailing period or blank is part of it. nullopt
// when it is no single name, or longer than a name may be.
std::optional<QString> lastName(const QString &leaf)
{
    if (leaf.isEmpty() || leaf == QLatin1String(".") || leaf == QLatin1String(".."))
        return std::nullopt;
    for (const QChar c : leaf) {
        if (c == u'/' || c == u'\0')
            return std::nullopt;
    }
    // No unit takes more than three bytes on its way to the kernel, so most names need no count.
    if (leaf.size() * 3 > kMaxNameBytes && nativePath(leaf).size() > kMaxNameBytes)
        return std::nullopt;
    return leaf;
}

// The numbers that "Find highest free number" reads from the names of one pattern in one
// folder. The enumeration's answer is the larger of the current number and the highest number
// found plus one, whatever the order of the names, so a count of the numbers keeps it.
struct SeriesScan
{
    qsizetype stubLength = 0;
    QHash<QString, qint32> numbers; // every name whose number could be read
    std::map<qint32, int> counts; // how many names carry each number
    // A first name whose number cannot be read counts as 0: the reading keeps its start value.
    QString firstName;
    bool firstUnreadable = false;

    void add(const QString &name, qint32 number)
    {
        numbers.insert(name, number);
        ++counts[number];
    }

    void remove(const QString &name)
    {
        if (firstUnreadable && name == firstName)
            firstUnreadable = false;
        const auto it = numbers.constFind(name);
        if (it == numbers.cend())
            return;
        const auto count = counts.find(*it);
        if (--count->second == 0)
            counts.erase(count);
        numbers.erase(it);
    }

    qint32 highestFree(qint32 number) const
    {
        // A name of number n at or above the current number raises it to n + 1; the top of the
        // range cannot be raised and is passed over.
        const auto consider = [&number](qint32 found) {
            if (found >= number && found != kMaxLong)
                number = found + 1;
        };
        if (firstUnreadable)
            consider(0);
        for (auto it = counts.crbegin(); it != counts.crend(); ++it) {
            if (it->first != kMaxLong) {
                consider(it->first);
                break;
            }
        }
        return number;
    }
};

// The scans kept for one folder, valid while the folder index has not seen the folder change
// by anyone else's hand (its generation stays); the engine's own changes are applied to them.
struct SeriesFolder
{
    quint64 generation = 0;
    QHash<QString, SeriesScan> scans; // by the enumeration's pattern
};

RenameOutcome outcome(RenameStatus status)
{
    RenameOutcome result;
    result.status = status;
    return result;
}

// Logs a failure that no step expects, with what the exception says where it says anything.
void logUnexpected(const QString &fileName, const char *what)
{
    try {
        qCritical().noquote() << "varnoke: renaming" << displayName(fileName)
                              << "failed unexpectedly:"
                              << (what ? QString::fromLocal8Bit(what)
                                       : QStringLiteral("an exception of no standard type"));
    } catch (...) {
        // The step's outcome tells it still.
    }
}

// What a step that threw reports, from inside the handler that caught it: memory that ran out is
// a refusal like the file system's own; anything else is a failure no step expects, and logged,
// so that the fault behind it can be found.
RenameOutcome failedStep(const QString &fileName)
{
    try {
        throw;
    } catch (const std::bad_alloc &) {
        RenameOutcome result = outcome(RenameStatus::FileSystemRefused);
        result.error = FileResult::failure(ENOMEM);
        return result;
    } catch (const std::exception &error) {
        logUnexpected(fileName, error.what());
    } catch (...) {
        logUnexpected(fileName, nullptr);
    }
    return outcome(RenameStatus::Unexpected);
}

// The folder the files go into, as typed: an empty text names none, and the files stay.
const QString &targetFolderText(const RenameSettings &settings, const QString &sourceFolder)
{
    return settings.moveTo && !settings.moveTo->isEmpty() ? *settings.moveTo : sourceFolder;
}

} // namespace

struct RenameEngine::Private
{
    explicit Private(FolderAccess &folders)
        : access(folders)
    { }

    FolderAccess &access;
    QString batchFolder;
    // The batch's files by name, until their identities are taken.
    QStringList batchNames;
    // The batch's files by identity, as they were when it began, and the files it produced
    // under "Overwrite existing" (a move to another file system makes a new file). Another
    // program may rename any of them, so they are never told by their names. A batch on disk
    // takes them when it begins; a plan, which changes nothing on disk, when "Overwrite
    // existing" first meets a taken name.
    BatchMembers members;
    bool membersTaken = false;
    // A file was renamed under another policy, whose files are not kept: any file may be it.
    bool producedUnkept = false;

    QHash<QString, std::shared_ptr<const Folder>> folders; // by the caller's text
    std::pair<QString, std::shared_ptr<const Folder>> lastFolders[2];
    QHash<QString, SeriesFolder> series; // by folder key

    // The batch's folders stay open while files of it remain to be renamed.
    bool holding = false;
    qsizetype remaining = 0;

    // What the last settings made, so that a batch does not make it again for every file.
    QString pattern;
    QString stubText;
    std::optional<int> patternDigits;
    bool patternMade = false;
    bool stubRead = false;
    bool stubLeaves = false;

    void reset()
    {
        batchFolder.clear();
        // Assigned, not cleared: a cleared list keeps its room.
        batchNames = QStringList();
        members = {};
        membersTaken = false;
        producedUnkept = false;
        folders.clear();
        lastFolders[0] = lastFolders[1] = {};
        series.clear();
        stubRead = false;
        endHolding();
        remaining = 0;
        patternMade = false;
    }

    void endHolding()
    {
        if (holding)
            access.endBatch();
        holding = false;
    }

    const QString &zeroPattern(std::optional<int> digits)
    {
        if (!patternMade || digits != patternDigits) {
            pattern = naming::zeroPattern(digits);
            patternDigits = digits;
            patternMade = true;
        }
        return pattern;
    }

    bool stubLeavesFolder(const QString &stub)
    {
        if (!stubRead || stub != stubText) {
            stubLeaves = naming::stubLeavesFolder(stub);
            stubText = stub;
            stubRead = true;
        }
        return stubLeaves;
    }

    const Folder &folder(const QString &text)
    {
        // A batch asks for the same one or two texts at every file.
        for (const auto &[memoText, memoFolder] : lastFolders) {
            if (memoFolder && memoText.size() == text.size()
                && (memoText.constData() == text.constData() || memoText == text))
                return *memoFolder;
        }
        auto found = folders.constFind(text);
        if (found == folders.cend())
            found = folders.insert(text, makeFolder(text));
        lastFolders[1] = lastFolders[0];
        lastFolders[0] = {text, *found};
        return **found;
    }

    std::shared_ptr<const Folder> makeFolder(const QString &text)
    {
        auto made = std::make_shared<Folder>();
        Folder &f = *made;
        // Normalized with a separator after it, the folder's own last name is an inner name of
        // the paths below it, as it is in the joined path.
        if (const std::optional<QString> normalized = GetFullPathNameA(text + QLatin1Char('/'))) {
            f.valid = true;
            f.normalized = *normalized;
            f.path = *normalized;
            if (f.path.size() > 1) {
                if (const std::optional<QString> stored = access.storedFolder(f.path.chopped(1)))
                    f.path = *stored + QLatin1Char('/');
            }
            f.key = f.path.size() > 1 ? f.path.chopped(1) : f.path;
            f.nativeSize = nativePath(f.path).size();
        }
        return made;
    }

    // The entry `leaf` names in `f`. With `probe` false the name is only placed, not looked up.
    Entry lookUp(const Folder &f, const QString &leaf, bool probe = true)
    {
        Entry e;
        if (!f.valid)
            return e;
        std::optional<QString> name = lastName(leaf);
        if (!name
            || (f.nativeSize + 3 * name->size() >= kMaxPathBytes
                && f.nativeSize + nativePath(*name).size() >= kMaxPathBytes))
            return e;
        e.valid = true;
        e.name = std::move(*name);
        e.prefix = &f.normalized;
        if (probe) {
            if (std::optional<QString> stored = access.find(f.key, e.name)) {
                e.exists = true;
                e.name = std::move(*stored);
                e.prefix = &f.path;
            }
        }
        e.folder = &f.path;
        e.home = &f;
        return e;
    }

    // The batch's files by identity, taken from its names now where not yet taken.
    void takeMembers()
    {
        if (membersTaken)
            return;
        membersTaken = true;
        if (batchNames.isEmpty())
            return;
        const Folder &batch = folder(batchFolder);
        BatchMembers taken;
        if (batch.valid)
            taken = membersOnDisk(batch.key, batchNames);
        else
            taken.complete = false;
        // Files the batch produced before are kept beside them.
        if (members.ids.isEmpty())
            members.ids = std::move(taken.ids);
        else
            members.ids.unite(taken.ids);
        members.complete = members.complete && taken.complete;
        batchNames = QStringList();
    }

    // "Overwrite existing" never deletes a file of the batch: one still waiting to be renamed,
    // one that stayed, one that the batch produced, or the file being renamed, under any path
    // and under any name another program gave it since the batch began.
    bool isBatchFile(const FileIdentity &id, const Entry &source)
    {
        if (source.valid) {
            if (const std::optional<FileIdentity> self
                = access.identity(source.home->key, source.name);
                self && *self == id)
                return true;
        }
        if (producedUnkept)
            return true;
        takeMembers();
        // A file of the batch that could not be looked at may be this one.
        return !members.complete || members.ids.contains(id);
    }

    SeriesScan scanSeries(const Folder &f, const QString &pattern, qsizetype stubLength)
    {
        SeriesScan scan;
        scan.stubLength = stubLength;
        const QStringList names = access.listFiles(f.key, pattern);
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (const std::optional<qint32> number = naming::scannedNumber(names[i], stubLength)) {
                scan.add(names[i], *number);
            } else if (i == 0) {
                scan.firstName = names[i];
                scan.firstUnreadable = true;
            }
        }
        return scan;
    }

    // "Find highest free number": the enumeration of the target folder by stub and extension,
    // read once and kept while the folder changes only by this batch's hand.
    qint32 highestFree(const Folder &f, const QString &stub, QStringView extension, qint32 number)
    {
        const QString pattern = stub + QStringLiteral("*.") + extension;
        // Asked before the folder is read, so a change during the reading shows next time.
        const quint64 generation = access.generation(f.key);
        if (generation == 0) {
            series.remove(f.key);
            return scanSeries(f, pattern, stub.size()).highestFree(number);
        }
        SeriesFolder &kept = series[f.key];
        if (kept.generation != generation) {
            kept.scans.clear(); // changed by someone else: read it again
            kept.generation = generation;
        }
        auto scan = kept.scans.find(pattern);
        if (scan == kept.scans.end())
            scan = kept.scans.insert(pattern, scanSeries(f, pattern, stub.size()));
        return scan->highestFree(number);
    }

    void seriesRemoved(const QString &folderKey, const QString &name)
    {
        const auto kept = series.find(folderKey);
        if (kept == series.end())
            return;
        for (SeriesScan &scan : kept->scans)
            scan.remove(name);
    }

    void seriesAdded(const QString &folderKey, const Entry &added)
    {
        const QString &name = added.name;
        const auto kept = series.find(folderKey);
        if (kept == series.end() || kept->scans.isEmpty())
            return;
        std::optional<bool> listed; // read once, and only for a name that some scan would hold
        for (auto it = kept->scans.begin(); it != kept->scans.end(); ++it) {
            if (!matchesPattern(name, it.key()))
                continue;
            const std::optional<qint32> number = naming::scannedNumber(name, it->stubLength);
            if (!number)
                continue;
            if (!listed)
                listed = access.listedAsFile(folderKey, name);
            if (*listed)
                it->add(name, *number);
        }
    }

    void noteDeleted(const Folder &f, const Entry &gone) { seriesRemoved(f.key, gone.name); }

    void noteMoved(const Folder &from, const Entry &source, const Folder &to, const Entry &dest,
                   bool overwriting)
    {
        if (overwriting) {
            // A copy to another file system is a new file; one gone at once may be any file.
            if (const std::optional<FileIdentity> id = access.identity(to.key, dest.name))
                members.ids.insert(*id);
            else
                members.complete = false;
        } else {
            producedUnkept = true;
        }
        seriesRemoved(from.key, source.name);
        seriesAdded(to.key, dest);
    }

    RenameOutcome renameStep(const RenameSettings &settings, const QString &sourceFolder,
                             const QString &fileName, const QString &targetText,
                             const QString &pattern, qint32 &plNumber)
    {
        // The source always lives in the folder shown, never in the target.
        const Folder &from = folder(sourceFolder);
        const Entry source = lookUp(from, fileName);
        // A source that is gone has no extension; its rename fails below.
        const QStringView extension = source.exists ? extensionOf(source.name) : QStringView();

        const Folder &to = folder(targetText);
        const auto nameOf = [&](qint32 number) {
            return naming::seriesName(settings.stub, number, pattern, extension);
        };
        Entry dest = lookUp(to, nameOf(plNumber));
        RenameOutcome result;
        result.moved = &to != &from && to.key != from.key;
        const auto placed = [&](RenameStatus status) {
            result.status = status;
            if (dest.valid) {
                result.newName = dest.name;
                result.folder = to.key;
            }
            return result;
        };

        // The file already has its new name (stored spellings compare, so also one that
        // differs in letter case only): the next file is offered the same number.
        if (source.valid && dest.valid && source.sameFullPathName(dest))
            return placed(RenameStatus::SameName);

        // The file "Overwrite existing" replaces, by identity: it goes only when the moved file
        // takes its name, and only if it is still this file then.
        std::optional<FileIdentity> replaced;
        const qint32 firstNumber = plNumber;
        if (dest.exists) {
            switch (settings.policy) {
            case DuplicatePolicy::OverwriteExisting:
                // A file gone since the lookup leaves the name free.
                replaced = access.identity(to.key, dest.name);
                // The user's own files are never the ones overwritten: the name stays taken.
                if (replaced && isBatchFile(*replaced, source)) {
                    if (source.exists)
                        return placed(RenameStatus::NameTakenByBatch);
                    result.error = FileResult::failure(ENOENT); // as the move would have failed
                    return placed(RenameStatus::SourceGone);
                }
                break;
            case DuplicatePolicy::NextAvailable:
                do {
                    if (plNumber == kMaxLong)
                        return placed(RenameStatus::NumbersUsedUp); // every name taken
                    ++plNumber;
                    dest = lookUp(to, nameOf(plNumber));
                } while (dest.valid && dest.exists);
                break;
            case DuplicatePolicy::FindHighestFree:
                plNumber = highestFree(to, settings.stub, extension, plNumber);
                dest = lookUp(to, nameOf(plNumber), false); // not looked up again
                break;
            }
        }
        result.numberRaised = plNumber != firstNumber;
        result.raisedFrom = firstNumber;

        if (!source.valid)
            return placed(RenameStatus::SourceGone);
        if (!to.valid)
            return placed(RenameStatus::TargetFolderMissing);
        if (!dest.valid)
            return placed(RenameStatus::NameTooLong);
        const EntryName fromEntry{from.key, source.name};
        const EntryName toEntry{to.key, dest.name};
        FileResult moved;
        if (replaced) {
            moved = access.move(fromEntry, toEntry, &*replaced);
            // A failure after the replacing rename (the source changed, or stayed) leaves the
            // name without the other file.
            const bool otherGone = moved.ok() || access.identity(to.key, dest.name) != replaced;
            if (otherGone)
                noteDeleted(to, dest);
            if (otherGone && moved.ok())
                result.replaced = dest.name;
        } else {
            moved = access.move(fromEntry, toEntry, nullptr);
        }
        if (!moved) {
            result.error = moved;
            return placed(access.refusal(moved, fromEntry, to.key));
        }
        noteMoved(from, source, to, dest, settings.policy == DuplicatePolicy::OverwriteExisting);
        return placed(RenameStatus::Renamed);
    }

    RenameOutcome renameFile(const RenameSettings &settings, const QString &sourceFolder,
                             const QString &fileName, qint32 &plNumber)
    {
        const QString &pattern = zeroPattern(settings.digits);

        RenameOutcome result = outcome(RenameStatus::StubLeavesFolder);
        if (!stubLeavesFolder(settings.stub)) {
            // The step's lookups and its move share one check of each folder.
            access.beginStep();
            try {
                result = renameStep(settings, sourceFolder, fileName,
                                    targetFolderText(settings, sourceFolder), pattern, plNumber);
            } catch (...) {
                access.endStep();
                throw;
            }
            access.endStep();
        }
        if (result.status == RenameStatus::SameName)
            return result;

        // The advance runs whether or not the rename worked; no step, or a sum beyond the
        // range, leaves the number as the collision step left it.
        if (settings.increment) {
            if (const std::optional<qint32> next = naming::addLong(plNumber, *settings.increment))
                plNumber = *next;
        }
        return result;
    }
};

RenameEngine::RenameEngine(DirectoryIndex &index)
    : m_disk(std::make_unique<DiskFolders>(index))
    , d(std::make_unique<Private>(*m_disk))
{ }

RenameEngine::RenameEngine(FolderAccess &folders)
    : d(std::make_unique<Private>(folders))
{ }

RenameEngine::~RenameEngine() = default;

void RenameEngine::beginBatch(const QString &sourceFolder, const QStringList &fileNames)
{
    d->reset();
    d->batchFolder = sourceFolder;
    d->batchNames = fileNames;
    d->remaining = fileNames.size();
    if (d->remaining > 0) {
        d->access.beginBatch();
        d->holding = true;
    }
    d->takeMembers();
}

void RenameEngine::beginBatch(const QString &sourceFolder, const QStringList &fileNames,
                              const QList<platform::FileIdentity> &identities)
{
    if (identities.size() != fileNames.size()) {
        beginBatch(sourceFolder, fileNames);
        return;
    }
    d->reset();
    d->batchFolder = sourceFolder;
    d->remaining = fileNames.size();
    if (d->remaining > 0) {
        d->access.beginBatch();
        d->holding = true;
    }
    d->membersTaken = true;
    d->members.ids.reserve(identities.size());
    for (const FileIdentity &identity : identities) {
        if (identity == FileIdentity{})
            d->members.complete = false; // not taken: the file may be any file now
        else
            d->members.ids.insert(identity);
    }
}

void RenameEngine::endBatch()
{
    d->reset();
}

RenameOutcome RenameEngine::renameFile(const RenameSettings &settings, const QString &sourceFolder,
                                       const QString &fileName, qint32 &plNumber)
{
    RenameOutcome result = outcome(RenameStatus::FileSystemRefused);
    try {
        result = d->renameFile(settings, sourceFolder, fileName, plNumber);
    } catch (...) {
        // Nothing reaches the caller: one file that cannot be renamed never stops a batch.
        result = failedStep(fileName);
    }
    // After the batch's last file the program keeps no folder open, nor what it knew of the
    // batch's files: 100,000 names and where they went are 10 MB.
    if (d->holding && --d->remaining <= 0)
        d->reset();
    return result;
}

QList<RenameOutcome> RenameEngine::plan(const RenameSettings &settings, const QString &sourceFolder,
                                        const QStringList &fileNames, qint32 firstNumber)
{
    SnapshotFolders snapshot;
    Private batch(snapshot);
    batch.batchFolder = sourceFolder;
    batch.batchNames = fileNames;
    QList<RenameOutcome> steps;
    steps.reserve(fileNames.size());
    qint32 number = firstNumber;
    for (const QString &name : fileNames) {
        try {
            steps.append(batch.renameFile(settings, sourceFolder, name, number));
        } catch (...) {
            steps.append(failedStep(name));
        }
    }
    return steps;
}

QString RenameEngine::targetFolder(const RenameSettings &settings, const QString &sourceFolder)
{
    const std::optional<QString> normalized
        = GetFullPathNameA(targetFolderText(settings, sourceFolder) + QLatin1Char('/'));
    if (!normalized)
        return {};
    if (normalized->size() <= 1)
        return *normalized;
    const QString key = normalized->chopped(1);
    return storedFolderOnDisk(key).value_or(key);
}
