#include "rename/RenameEngine.h"

#include "fileinfo/CFileInfo.h"
#include "platform/casefold.h"
#include "platform/directoryindex.h"
#include "platform/fileattributes.h"
#include "platform/fileops.h"
#include "platform/findfile.h"
#include "platform/pathname.h"
#include "platform/wildcard.h"
#include "rename/RenameNames.h"

#include <QHash>
#include <QSet>

#include <limits>
#include <map>
#include <optional>
#include <sys/stat.h>

using namespace platform;

namespace {

constexpr qint32 kMaxLong = std::numeric_limits<qint32>::max();

// One file, however many paths lead to it (a linked folder, a bind mount, a hard link).
struct FileId
{
    dev_t dev = 0;
    ino_t ino = 0;
    friend bool operator==(const FileId &, const FileId &) = default;
};

size_t qHash(const FileId &id, size_t seed = 0)
{
    return qHashMulti(seed, quint64(id.dev), quint64(id.ino));
}

// The entry itself, not what a link at the end points to: deleting a link never deletes its
// target.
std::optional<FileId> fileIdOf(const QString &path)
{
    struct stat st;
    if (::lstat(nativePath(path).constData(), &st) != 0)
        return std::nullopt;
    return FileId{st.st_dev, st.st_ino};
}

qint64 nanoseconds(const timespec &t)
{
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// What must stay the same for a kept scan to still describe its folder. The size counts
// entries on tmpfs; elsewhere the times carry the change (kernels with fine-grained timestamps
// give every change after a look at the folder a new one).
struct FolderStamp
{
    dev_t dev = 0;
    ino_t ino = 0;
    qint64 mtime = 0;
    qint64 ctime = 0;
    off_t size = 0;
    friend bool operator==(const FolderStamp &, const FolderStamp &) = default;
};

std::optional<FolderStamp> stampOf(const QString &folder)
{
    struct stat st;
    if (::stat(nativePath(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    return FolderStamp{st.st_dev, st.st_ino, nanoseconds(st.st_mtim), nanoseconds(st.st_ctim),
                       st.st_size};
}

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
    QString fullPathName; // stored spelling when it exists, else the caller's spelling
    QString path; // where the entry is, or would be: the stored folder and the name
};

// The last name of a path alone, normalized as the last name of a path is (trailing periods
// and blanks dropped); nullopt when nothing or no single name is left.
std::optional<QString> lastName(const QString &leaf)
{
    if (leaf.isEmpty() || leaf == QLatin1String(".") || leaf == QLatin1String("..")
        || leaf.contains(QLatin1Char('/')) || leaf.contains(QChar(u'\0')))
        return std::nullopt;
    // Most names come through unchanged: nothing trails that a last name loses, and too short
    // for any encoding to pass the limit of a name (at most three bytes a unit).
    const QChar last = leaf.back();
    if (last != QLatin1Char('.') && last != QLatin1Char(' ') && leaf.size() * 3 <= kMaxNameBytes)
        return leaf;
    const std::optional<QString> normalized = GetFullPathNameA(QLatin1Char('/') + leaf);
    if (!normalized || normalized->size() < 2)
        return std::nullopt;
    return normalized->mid(1);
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

// The scans kept for one folder, valid while the folder shows the stamp.
struct SeriesFolder
{
    FolderStamp stamp;
    QHash<QString, SeriesScan> scans; // by the enumeration's pattern
};

enum class Outcome { Renamed, SameName, Failed };

} // namespace

struct RenameEngine::Private
{
    QString batchFolder;
    QStringList batchNames;
    QStringList produced; // where the batch's renamed files went
    // The batch's files by identity; read only when "Overwrite existing" first meets a taken
    // name, then kept current.
    std::optional<QSet<FileId>> members;

    QHash<QString, Folder> folders; // by the caller's text
    QHash<QString, SeriesFolder> series; // by folder key

    // The last conversions, so that a batch does not read the same texts for every file.
    bool patternRead = false;
    int patternSwitch = 0;
    QString patternDigits;
    QString pattern;
    bool incrementRead = false;
    QString incrementText;
    std::optional<qint32> incrementValue;

    void reset()
    {
        batchFolder.clear();
        batchNames.clear();
        produced.clear();
        members.reset();
        folders.clear();
        series.clear();
        patternRead = false;
        incrementRead = false;
    }

    const QString &zeroPattern(int chkEnable, const QString &txtDigits)
    {
        if (!patternRead || chkEnable != patternSwitch || txtDigits != patternDigits) {
            pattern = naming::zeroPattern(chkEnable, txtDigits);
            patternSwitch = chkEnable;
            patternDigits = txtDigits;
            patternRead = true;
        }
        return pattern;
    }

    std::optional<qint32> increment(const QString &txtIncrement)
    {
        if (!incrementRead || txtIncrement != incrementText) {
            incrementValue = naming::increment(txtIncrement);
            incrementText = txtIncrement;
            incrementRead = true;
        }
        return incrementValue;
    }

    Folder folder(const QString &text)
    {
        const auto found = folders.constFind(text);
        if (found != folders.cend())
            return *found;

        Folder f;
        // Normalized with a separator after it, the folder's own last name is an inner name of
        // the paths below it, as it is in the joined path.
        if (const std::optional<QString> normalized = GetFullPathNameA(text + QLatin1Char('/'))) {
            f.valid = true;
            f.normalized = *normalized;
            f.path = *normalized;
            if (f.path.size() > 1) {
                const QString bare = f.path.chopped(1);
                CFileInfo info;
                info.setFullPathName(bare);
                // Only the letter case may change: the object normalizes the text as a last
                // name, which could name another folder.
                if (info.FileExists() && (info.Attributes() & FILE_ATTRIBUTE_DIRECTORY)
                    && namesEqualFolded(info.FullPathName(), bare))
                    f.path = info.FullPathName() + QLatin1Char('/');
            }
            f.key = f.path.size() > 1 ? f.path.chopped(1) : f.path;
            f.nativeSize = nativePath(f.path).size();
        }
        folders.insert(text, f);
        return f;
    }

    // The entry `leaf` names in `f`. With `probe` false the name is only placed, not looked up.
    Entry lookUp(const Folder &f, const QString &leaf, bool probe = true)
    {
        Entry e;
        if (!f.valid)
            return e;
        const std::optional<QString> name = lastName(leaf);
        if (!name
            || (f.nativeSize + 3 * name->size() >= kMaxPathBytes
                && f.nativeSize + nativePath(*name).size() >= kMaxPathBytes))
            return e;
        e.valid = true;
        e.name = *name;
        e.fullPathName = f.normalized + *name;
        if (probe) {
            if (const std::optional<QString> stored
                = DirectoryIndex::instance().find(f.key, *name)) {
                e.exists = true;
                e.name = *stored;
                e.fullPathName = f.path + *stored;
            }
        }
        e.path = f.path + e.name;
        return e;
    }

    // "Overwrite existing" never deletes a file of the batch: one still waiting to be renamed,
    // one that stayed, one that the batch produced, or the file being renamed, under any path.
    bool isBatchFile(const Entry &victim, const Entry &source)
    {
        const std::optional<FileId> id = fileIdOf(victim.path);
        if (!id)
            return false; // gone: the deletion fails by itself
        if (source.valid) {
            if (const std::optional<FileId> self = fileIdOf(source.path); self && *self == *id)
                return true;
        }
        if (!members) {
            members.emplace();
            if (!batchNames.isEmpty()) {
                const Folder batch = folder(batchFolder);
                if (batch.valid) {
                    for (const QString &name : std::as_const(batchNames)) {
                        if (const std::optional<FileId> member = fileIdOf(batch.path + name))
                            members->insert(*member);
                    }
                }
            }
            for (const QString &path : std::as_const(produced)) {
                if (const std::optional<FileId> member = fileIdOf(path))
                    members->insert(*member);
            }
        }
        return members->contains(*id);
    }

    SeriesScan scanSeries(const Folder &f, const QString &pattern, qsizetype stubLength)
    {
        SeriesScan scan;
        scan.stubLength = stubLength;
        const QStringList names = Dir(f.path + pattern, 0);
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
    qint32 highestFree(const Folder &f, const QString &stub, const QString &extension,
                       qint32 number)
    {
        const QString pattern = stub + QStringLiteral("*.") + extension;
        // Taken before the folder is read, so a change during the reading shows next time.
        const std::optional<FolderStamp> stamp = stampOf(f.key);
        if (!stamp) {
            series.remove(f.key);
            return scanSeries(f, pattern, stub.size()).highestFree(number);
        }
        SeriesFolder &kept = series[f.key];
        if (!(kept.stamp == *stamp)) {
            kept.scans.clear(); // changed by someone else: read it again
            kept.stamp = *stamp;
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

    void seriesAdded(const QString &folderKey, const QString &name, const QString &path)
    {
        const auto kept = series.find(folderKey);
        if (kept == series.end() || kept->scans.isEmpty())
            return;
        // The enumeration lists neither folders nor hidden or system files.
        const quint32 attributes = GetFileAttributesA(path);
        if (attributes == INVALID_FILE_ATTRIBUTES
            || (attributes
                & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)))
            return;
        for (auto it = kept->scans.begin(); it != kept->scans.end(); ++it) {
            if (!matchesPattern(name, it.key()))
                continue;
            if (const std::optional<qint32> number = naming::scannedNumber(name, it->stubLength))
                it->add(name, *number);
        }
    }

    // Takes over the folder's stamp after the engine's own change, so that the kept scans stay.
    void restamp(const QString &folderKey)
    {
        const auto kept = series.find(folderKey);
        if (kept == series.end())
            return;
        if (const std::optional<FolderStamp> stamp = stampOf(folderKey))
            kept->stamp = *stamp;
        else
            series.erase(kept);
    }

    void noteDeleted(const Folder &f, const Entry &gone)
    {
        seriesRemoved(f.key, gone.name);
        restamp(f.key);
    }

    void noteMoved(const Folder &from, const Entry &source, const Folder &to, const Entry &dest)
    {
        produced << dest.path;
        if (members) {
            if (const std::optional<FileId> id = fileIdOf(dest.path))
                members->insert(*id); // a copy to another file system is a new file
        }
        seriesRemoved(from.key, source.name);
        seriesAdded(to.key, dest.name, dest.path);
        restamp(from.key);
        if (to.key != from.key)
            restamp(to.key);
    }

    Outcome renameStep(const RenameOptions &o, const QString &sourceFolder, const QString &fileName,
                       const QString &targetText, const QString &pattern, qint32 &plNumber)
    {
        // The source always lives in the folder shown, never in the target.
        const Folder from = folder(sourceFolder);
        const Entry source = lookUp(from, fileName);
        // A source that is gone has no extension; its rename fails below.
        const QString extension = source.exists ? naming::extensionOf(source.name) : QString();

        const Folder to = folder(targetText);
        const auto nameOf = [&](qint32 number) {
            return naming::seriesName(o.cmbStub, number, pattern, extension);
        };
        Entry dest = lookUp(to, nameOf(plNumber));

        // The file already has its new name (stored spellings compare, so also one that
        // differs in letter case only): the next file is offered the same number.
        if (source.valid && dest.valid && source.fullPathName == dest.fullPathName)
            return Outcome::SameName;

        if (dest.exists) {
            switch (duplicatePolicy(o.optDuplicate)) {
            case DuplicatePolicy::OverwriteExisting:
                // The user's own files are never the ones overwritten: the name stays taken.
                if (isBatchFile(dest, source))
                    return Outcome::Failed;
                if (DeleteFileA(dest.path))
                    noteDeleted(to, dest);
                break;
            case DuplicatePolicy::NextAvailable:
                do {
                    if (plNumber == kMaxLong)
                        return Outcome::Failed; // the series ends here, every name taken
                    ++plNumber;
                    dest = lookUp(to, nameOf(plNumber));
                } while (dest.valid && dest.exists);
                break;
            case DuplicatePolicy::FindHighestFree:
                plNumber = highestFree(to, o.cmbStub, extension, plNumber);
                dest = lookUp(to, nameOf(plNumber), false); // not looked up again
                break;
            }
        }

        if (!source.valid || !dest.valid)
            return Outcome::Failed;
        if (!MoveFileA(source.path, dest.path))
            return Outcome::Failed;
        noteMoved(from, source, to, dest);
        return Outcome::Renamed;
    }

    bool renameFile(const RenameOptions &o, const QString &sourceFolder, const QString &fileName,
                    qint32 &plNumber)
    {
        const bool moving = o.chkMove != 0 && !o.cmbTarget.isEmpty();
        const QString &targetText = moving ? o.cmbTarget : sourceFolder;
        const QString &pattern = zeroPattern(o.chkEnable, o.txtDigits);

        Outcome outcome = Outcome::Failed;
        if (!naming::stubLeavesFolder(o.cmbStub))
            outcome = renameStep(o, sourceFolder, fileName, targetText, pattern, plNumber);
        if (outcome == Outcome::SameName)
            return false;

        // The advance runs whether or not the rename worked; a step that cannot be read, or a
        // sum beyond the range, leaves the number as the collision step left it.
        if (const std::optional<qint32> step = increment(o.txtIncrement)) {
            if (const std::optional<qint32> next = naming::addLong(plNumber, *step))
                plNumber = *next;
        }
        return outcome == Outcome::Renamed;
    }
};

RenameEngine::RenameEngine()
    : d(std::make_unique<Private>())
{ }

RenameEngine::~RenameEngine() = default;

void RenameEngine::beginBatch(const QString &sourceFolder, const QStringList &fileNames)
{
    d->reset();
    d->batchFolder = sourceFolder;
    d->batchNames = fileNames;
}

bool RenameEngine::renameFile(const RenameOptions &options, const QString &sourceFolder,
                              const QString &fileName, qint32 &plNumber)
{
    try {
        return d->renameFile(options, sourceFolder, fileName, plNumber);
    } catch (...) {
        // Nothing reaches the caller: one file that cannot be renamed never stops a batch.
        return false;
    }
}
