#include "rename/folderaccess.h"

#include "fileinfo/cfileinfo.h"
#include "platform/files/casefold.h"
#include "platform/files/fd.h"
#include "platform/files/fileattributes.h"
#include "platform/files/findfile.h"
#include "platform/files/pathname.h"
#include "platform/files/wildcard.h"

#include <QMultiHash>

#include <cerrno>
#include <deque>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {

std::optional<FileId> lstatId(const QByteArray &native)
{
    struct stat st;
    if (::lstat(native.constData(), &st) != 0)
        return std::nullopt;
    return FileId{st.st_dev, st.st_ino};
}

// Whether an enumeration of files lists the entry at `native` named `name`, whose listing gave
// `type`: not a folder (a link counts as what it points to, one that leads nowhere not at all),
// neither hidden nor system.
bool listable(const QByteArray &native, const QString &name, std::optional<bool> isFolder)
{
    struct stat st;
    if (!isFolder && ::stat(native.constData(), &st) == 0)
        isFolder = S_ISDIR(st.st_mode);
    return isFolder && !*isFolder
        && !(hiddenAndSystemBits(native, name) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
}

// The reason for a refused move, from what is known of its two ends.
RenameStatus reasonFor(const FileResult &error, bool sourceThere, bool targetThere)
{
    if (!sourceThere)
        return RenameStatus::SourceGone;
    if (!targetThere)
        return RenameStatus::TargetFolderMissing;
    switch (error.code()) {
    case EACCES:
    case EPERM:
    case EROFS:
        return RenameStatus::NoPermission;
    case ENAMETOOLONG:
        return RenameStatus::NameTooLong;
    default:
        return RenameStatus::FileSystemRefused;
    }
}

bool bytewiseLess(const QString &a, const QString &b)
{
    return nativePath(a) < nativePath(b);
}

} // namespace

RenameStatus FolderAccess::refusal(const FileResult &error, const EntryName &source,
                                   const QString &target)
{
    struct stat st;
    const bool sourceThere
        = ::lstat(nativePath(joinPath(source.folder, source.name)).constData(), &st) == 0;
    const bool targetThere
        = ::stat(nativePath(target).constData(), &st) == 0 && S_ISDIR(st.st_mode);
    return reasonFor(error, sourceThere, targetThere);
}

// ---- The disk ----

std::optional<QString> DiskFolders::storedFolder(const QString &path)
{
    return storedFolderOnDisk(path);
}

std::optional<QString> storedFolderOnDisk(const QString &path)
{
    if (path.size() <= 1)
        return path;
    CFileInfo info;
    info.setFullPathName(path);
    // Only the letter case may change: the object normalizes the text as a last name, which
    // could name another folder.
    if (info.FileExists() && (info.Attributes() & FILE_ATTRIBUTE_DIRECTORY)
        && namesEqualFolded(info.FullPathName(), path))
        return info.FullPathName();
    return std::nullopt;
}

std::optional<QString> DiskFolders::find(const QString &folder, const QString &name)
{
    return m_index.find(folder, name);
}

std::optional<FileId> DiskFolders::identity(const QString &folder, const QString &name)
{
    return lstatId(nativePath(joinPath(folder, name)));
}

quint64 DiskFolders::generation(const QString &folder)
{
    return m_index.generation(folder);
}

QStringList DiskFolders::listFiles(const QString &folder, const QString &pattern)
{
    return Dir(joinPath(folder, pattern), 0);
}

bool DiskFolders::listedAsFile(const QString &folder, const QString &name)
{
    // The folder index knows the entry's type from the listing, carried over by the moves.
    return listable(nativePath(joinPath(folder, name)), name, m_index.listedAsFolder(folder, name));
}

FileResult DiskFolders::move(const EntryName &from, const EntryName &to,
                             const FileIdentity *replaced)
{
    return moveEntry(m_index, from, to, replaced);
}

void DiskFolders::beginStep()
{
    if (m_steps++ == 0)
        m_step.emplace(m_index);
}

void DiskFolders::endStep()
{
    if (--m_steps == 0)
        m_step.reset();
}

void DiskFolders::beginBatch()
{
    m_hold.emplace(m_index);
}

void DiskFolders::endBatch()
{
    m_hold.reset();
}

// ---- A snapshot ----

struct SnapshotFolders::Entry
{
    QString name;
    QByteArray disk; // where the file is on disk: the path the reading found it under
    quint8 type = DT_UNKNOWN; // as the listing gave it
    bool live = true; // false once moved away or replaced
    qsizetype at = 0; // its place in its folder's entries
    std::optional<FileId> copy; // a file that a move to another file system made
    // Read from the disk when first asked.
    bool statRead = false;
    bool present = false;
    struct stat st = {};

    const struct stat *status()
    {
        if (!statRead) {
            statRead = true;
            present = ::lstat(disk.constData(), &st) == 0;
        }
        return present ? &st : nullptr;
    }
};

struct SnapshotFolders::Folder
{
    QString key;
    bool exists = false;
    bool writable = false;
    dev_t device = 0;
    std::deque<Entry> entries; // in the order of the reading, names moved in at the end
    QMultiHash<QString, qsizetype> byFolded; // the live entries by folded name

    Entry *exact(const QString &name)
    {
        const QString folded = foldName(name);
        for (auto it = byFolded.constFind(folded); it != byFolded.cend() && it.key() == folded;
             ++it) {
            if (entries[size_t(*it)].name == name)
                return &entries[size_t(*it)];
        }
        return nullptr;
    }

    // Every live entry whose name folds as `name` does.
    QList<Entry *> variants(const QString &name)
    {
        QList<Entry *> found;
        const QString folded = foldName(name);
        for (auto it = byFolded.constFind(folded); it != byFolded.cend() && it.key() == folded;
             ++it)
            found << &entries[size_t(*it)];
        return found;
    }

    Entry &add(Entry entry)
    {
        entry.at = qsizetype(entries.size());
        entries.push_back(std::move(entry));
        byFolded.insert(foldName(entries.back().name), entries.back().at);
        return entries.back();
    }

    void remove(Entry *entry)
    {
        entry->live = false;
        byFolded.remove(foldName(entry->name), entry->at);
    }
};

SnapshotFolders::SnapshotFolders() = default;
SnapshotFolders::~SnapshotFolders() = default;

SnapshotFolders::Folder *SnapshotFolders::folder(const QString &key)
{
    auto found = m_folders.find(key);
    if (found != m_folders.end())
        return found->get();
    auto made = std::make_shared<Folder>();
    Folder &f = *made;
    f.key = key;
    const QByteArray native = nativePath(key);
    struct stat st;
    f.exists = ::stat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode);
    if (f.exists) {
        f.device = st.st_dev;
        f.writable = ::access(native.constData(), W_OK | X_OK) == 0;
        const DirStream dir(::opendir(native.constData()));
        if (dir) {
            const QByteArray prefix = native.endsWith('/') ? native : native + '/';
            while (const dirent *entry = ::readdir(dir.get())) {
                const char *raw = entry->d_name;
                if (raw[0] == '.' && (raw[1] == '\0' || (raw[1] == '.' && raw[2] == '\0')))
                    continue;
                Entry e;
                e.name = fromNativePath(raw);
                e.disk = prefix + raw;
                e.type = entry->d_type;
                f.add(std::move(e));
            }
        }
    }
    return m_folders.insert(key, made)->get();
}

std::optional<QString> SnapshotFolders::storedFolder(const QString &path)
{
    // The folders themselves are as the disk has them.
    return storedFolderOnDisk(path);
}

std::optional<QString> SnapshotFolders::find(const QString &folderKey, const QString &name)
{
    Folder *f = folder(folderKey);
    const QList<Entry *> variants = f->variants(name);
    std::optional<QString> first;
    for (const Entry *entry : variants) {
        if (entry->name == name)
            return name;
        if (!first || bytewiseLess(entry->name, *first))
            first = entry->name;
    }
    return first;
}

std::optional<FileId> SnapshotFolders::identity(const QString &folderKey, const QString &name)
{
    Entry *entry = folder(folderKey)->exact(name);
    if (!entry)
        return std::nullopt;
    if (entry->copy)
        return entry->copy;
    const struct stat *st = entry->status();
    return st ? std::optional<FileId>(FileId{st->st_dev, st->st_ino}) : std::nullopt;
}

quint64 SnapshotFolders::generation(const QString &folderKey)
{
    // Nobody else changes a snapshot.
    return folder(folderKey)->exists ? 1 : 0;
}

QStringList SnapshotFolders::listFiles(const QString &folderKey, const QString &pattern)
{
    Folder *f = folder(folderKey);
    QStringList names;
    for (const Entry &entry : f->entries) {
        if (!entry.live || !matchesPattern(entry.name, pattern))
            continue;
        if (listedAsFile(folderKey, entry.name))
            names << entry.name;
    }
    return names;
}

bool SnapshotFolders::listedAsFile(const QString &folderKey, const QString &name)
{
    const Entry *entry = folder(folderKey)->exact(name);
    if (!entry)
        return false;
    std::optional<bool> isFolder;
    if (entry->type == DT_DIR)
        isFolder = true;
    else if (entry->type != DT_UNKNOWN && entry->type != DT_LNK)
        isFolder = false;
    return listable(entry->disk, name, isFolder);
}

FileResult SnapshotFolders::move(const EntryName &from, const EntryName &to,
                                 const FileIdentity *replaced)
{
    Folder *source = folder(from.folder);
    const std::optional<QString> stored = find(from.folder, from.name);
    Entry *moving = stored ? source->exact(*stored) : nullptr;
    if (!source->exists || !moving || !moving->status())
        return FileResult::failure(ENOENT);
    Folder *target = folder(to.folder);
    if (!target->exists)
        return FileResult::failure(ENOENT);

    const auto isReplaced = [&](Entry *entry) {
        const std::optional<FileId> id = identity(to.folder, entry->name);
        return replaced && id && quint64(id->dev) == replaced->device
            && quint64(id->ino) == replaced->inode;
    };
    Entry *there = target->exact(to.name);
    if (replaced && !there)
        return FileResult::failure(ENOENT);
    for (Entry *variant : target->variants(to.name)) {
        if (variant == moving || (replaced && variant == there) || isReplaced(variant))
            continue;
        // Another name of the source itself (a hard link) counts as the source.
        const struct stat *st = variant->status();
        if (st && st->st_dev == moving->st.st_dev && st->st_ino == moving->st.st_ino)
            continue;
        return FileResult::failure(EEXIST);
    }
    if (replaced) {
        if (!isReplaced(there))
            return FileResult::failure(EAGAIN);
        const struct stat *st = there->status();
        if (!st)
            return FileResult::failure(ENOENT);
        if (st->st_dev == moving->st.st_dev && st->st_ino == moving->st.st_ino)
            return FileResult::failure(EEXIST);
        struct stat followed;
        if (S_ISDIR(st->st_mode)
            || (S_ISLNK(st->st_mode) && ::stat(there->disk.constData(), &followed) == 0
                && S_ISDIR(followed.st_mode)))
            return FileResult::failure(EISDIR);
        if ((st->st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            return FileResult::failure(EACCES);
    }
    if (!source->writable || !target->writable)
        return FileResult::failure(EACCES);
    const bool across = source->device != target->device;
    if (across && !S_ISREG(moving->st.st_mode))
        return FileResult::failure(EXDEV); // folders and special files stay on their file system

    Entry moved = *moving;
    moved.name = to.name;
    if (across)
        moved.copy = FileId{target->device, ino_t(~quint64(0) - ++m_copies)};
    source->remove(moving);
    if (replaced)
        target->remove(there);
    target->add(std::move(moved));
    return {};
}

RenameStatus SnapshotFolders::refusal(const FileResult &error, const EntryName &source,
                                      const QString &target)
{
    const bool sourceThere = find(source.folder, source.name).has_value();
    return reasonFor(error, sourceThere, folder(target)->exists);
}
