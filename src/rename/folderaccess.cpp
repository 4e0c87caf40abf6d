#include "rename/folderaccess.h"

#include "fileinfo/cfileinfo.h"
#include "platform/files/casefold.h"
#include "platform/files/fd.h"
#include "platform/files/fileattributes.h"
#include "platform/files/findfile.h"
#include "platform/files/pathname.h"
#include "platform/files/syscalls.h"
#include "platform/files/wildcard.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace platform;

namespace {

FileIdentity identityOf(const struct stat &st)
{
    return FileIdentity{quint64(st.st_dev), quint64(st.st_ino)};
}

std::optional<FileIdentity> lstatId(const QByteArray &native)
{
    struct stat st;
    if (sys::lstat(native.constData(), &st) != 0)
        return std::nullopt;
    return identityOf(st);
}

// Whether an enumeration of files lists the entry at `native` named `name`, whose listing gave
// `type`: not a folder (a link counts as what it points to, one that leads nowhere not at all),
// neither hidden nor system.
bool listable(const QByteArray &native, const QString &name, std::optional<bool> isFolder)
{
    // A type not known yet is looked at: a regular file, or a link to one, is a file; a pipe,
    // a socket or a device is none, as the file list never shows one.
    struct stat st;
    if (!isFolder && sys::stat(native.constData(), &st) == 0
        && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)))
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

// A name as a key that hashes and compares folded, without making the folded text.
struct FoldedKey
{
    QString name;
    friend bool operator==(const FoldedKey &a, const FoldedKey &b)
    {
        return a.name == b.name || namesEqualFolded(a.name, b.name);
    }
};

size_t qHash(const FoldedKey &key, size_t seed = 0)
{
    return size_t(DirectoryIndex::foldedHash(key.name)) ^ seed;
}

// From this many names on, a batch's identities are taken on a few threads: the kernel serves
// lookups in one folder side by side, so 100,000 files cost a fraction of their time in turn.
constexpr qsizetype kSpreadFrom = 1024;
constexpr unsigned kMaxThreads = 8;

// Takes the identities of names[from, to) in the folder `dir` into `out`; false when one of them
// could not be taken.
bool takeIdentities(int dir, const QStringList &names, qsizetype from, qsizetype to,
                    FileIdentity *out)
{
    bool complete = true;
    for (qsizetype i = from; i < to; ++i) {
        struct stat st = {};
        if (sys::fstatat(dir, KernelName(names.at(i)).get(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            out[i] = identityOf(st);
        else
            complete = false;
    }
    return complete;
}

} // namespace

BatchMembers membersOnDisk(const QString &folder, const QStringList &names)
{
    BatchMembers members;
    if (names.isEmpty())
        return members;
    const Fd dir(sys::open(nativePath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid()) {
        members.complete = false;
        return members;
    }
    std::vector<FileIdentity> ids(size_t(names.size()));
    const qsizetype parts = names.size() < kSpreadFrom
        ? 1
        : qsizetype(std::clamp(std::thread::hardware_concurrency(), 1U, kMaxThreads));
    const qsizetype chunk = (names.size() + parts - 1) / parts;
    // Each part writes only its own flag: a vector<bool> would share bytes between threads.
    std::vector<char> complete(size_t(parts), 1);
    const auto run = [&](qsizetype part) {
        const qsizetype from = part * chunk;
        const qsizetype to = std::min(names.size(), from + chunk);
        if (from < to && !takeIdentities(dir.get(), names, from, to, ids.data()))
            complete[size_t(part)] = 0;
    };
    std::vector<std::thread> workers;
    workers.reserve(size_t(parts));
    qsizetype part = 1;
    try {
        for (; part < parts; ++part)
            workers.emplace_back(run, part);
    } catch (const std::system_error &) {
        for (; part < parts; ++part) // no more threads to be had: the rest run here
            run(part);
    }
    run(0);
    for (std::thread &worker : workers)
        worker.join();
    members.complete = std::all_of(complete.cbegin(), complete.cend(), [](char c) { return c; });
    members.ids.reserve(names.size());
    for (const FileIdentity &id : ids) {
        if (id != FileIdentity{})
            members.ids.insert(id);
    }
    return members;
}

RenameStatus FolderAccess::refusal(const FileResult &error, const EntryName &source,
                                   const QString &target)
{
    struct stat st;
    const bool sourceThere
        = sys::lstat(nativePath(joinPath(source.folder, source.name)).constData(), &st) == 0;
    const bool targetThere
        = sys::stat(nativePath(target).constData(), &st) == 0 && S_ISDIR(st.st_mode);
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

std::optional<FileIdentity> DiskFolders::identity(const QString &folder, const QString &name)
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
    // Where the file is on disk: the folder and name the reading found it under.
    const QByteArray *origin = nullptr;
    QString originalName;
    quint8 type = DT_UNKNOWN; // as the listing gave it
    bool live = true; // false once moved away or replaced
    qsizetype at = 0; // its place in its folder's entries
    qsizetype next = -1; // the next live entry of the same folded name
    std::optional<FileIdentity> copy; // a file that a move to another file system made
    // Read from the disk when first asked, and shared by the entry's later places.
    std::shared_ptr<std::optional<struct stat>> st;

    QByteArray disk() const { return *origin + nativePath(originalName); }

    const struct stat *status()
    {
        if (!st) {
            st = std::make_shared<std::optional<struct stat>>();
            struct stat read;
            if (sys::lstat(disk().constData(), &read) == 0)
                *st = read;
        }
        return *st ? &**st : nullptr;
    }
};

struct SnapshotFolders::Folder
{
    QString key;
    QByteArray prefix; // the folder's path on its way to the kernel, ending in "/"
    bool exists = false;
    bool writable = false;
    dev_t device = 0;
    std::deque<Entry> entries; // in the order of the reading, names moved in at the end
    // One more than the place of the first live entry of each folded name (0: none); the others
    // follow it through `next`.
    QHash<FoldedKey, qsizetype> byFolded;

    using Variants = QVarLengthArray<Entry *, 4>;
    // The last two answers of variants(): a step asks for the same names again when it moves.
    struct Memo
    {
        QString name;
        Variants found;
        bool valid = false;
    };
    Memo memo[2];

    // Every live entry whose name folds as `name` does.
    const Variants &variants(const QString &name)
    {
        for (const Memo &m : memo) {
            if (m.valid && m.name == name)
                return m.found;
        }
        memo[1] = std::move(memo[0]);
        Memo &m = memo[0];
        m.name = name;
        m.found.clear();
        m.valid = true;
        const qsizetype head = byFolded.value(FoldedKey{name}) - 1;
        for (qsizetype at = head; at >= 0; at = entries[size_t(at)].next)
            m.found.append(&entries[size_t(at)]);
        return m.found;
    }

    Entry *exact(const QString &name)
    {
        for (Entry *entry : variants(name)) {
            if (entry->name == name)
                return entry;
        }
        return nullptr;
    }

    Entry &add(Entry entry)
    {
        memo[0].valid = memo[1].valid = false;
        entry.at = qsizetype(entries.size());
        entries.push_back(std::move(entry));
        Entry &added = entries.back();
        qsizetype &head = byFolded[FoldedKey{added.name}];
        added.next = head - 1;
        head = added.at + 1;
        return added;
    }

    void remove(Entry *entry)
    {
        memo[0].valid = memo[1].valid = false;
        entry->live = false;
        auto head = byFolded.find(FoldedKey{entry->name});
        if (head == byFolded.end())
            return;
        if (*head - 1 == entry->at) {
            if (entry->next < 0)
                byFolded.erase(head);
            else
                *head = entry->next + 1;
            return;
        }
        for (qsizetype at = *head - 1; at >= 0; at = entries[size_t(at)].next) {
            if (entries[size_t(at)].next == entry->at) {
                entries[size_t(at)].next = entry->next;
                return;
            }
        }
    }
};

SnapshotFolders::SnapshotFolders() = default;
SnapshotFolders::~SnapshotFolders() = default;

SnapshotFolders::Folder *SnapshotFolders::folder(const QString &key)
{
    // A batch asks for its one or two folders at every step.
    for (Folder *recent : m_recent) {
        if (recent && recent->key == key)
            return recent;
    }
    auto found = m_folders.find(key);
    if (found == m_folders.end())
        found = m_folders.insert(key, read(key));
    m_recent[1] = m_recent[0];
    m_recent[0] = found->get();
    return m_recent[0];
}

std::shared_ptr<SnapshotFolders::Folder> SnapshotFolders::read(const QString &key)
{
    auto made = std::make_shared<Folder>();
    Folder &f = *made;
    f.key = key;
    const QByteArray native = nativePath(key);
    struct stat st;
    f.exists = sys::stat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode);
    if (f.exists) {
        f.device = st.st_dev;
        f.writable = sys::access(native.constData(), W_OK | X_OK) == 0;
        f.prefix = native.endsWith('/') ? native : native + '/';
        // Room for the names a batch moves in as well, so that the table is laid out once.
        f.byFolded.reserve(qsizetype(std::min<off_t>(st.st_size / 10, 1 << 21)));
        const DirStream dir(sys::opendir(native.constData()));
        if (dir) {
            while (const dirent *entry = sys::readdir(dir.get())) {
                const char *raw = entry->d_name;
                if (raw[0] == '.' && (raw[1] == '\0' || (raw[1] == '.' && raw[2] == '\0')))
                    continue;
                Entry e;
                e.name = fromNativePath(raw);
                e.origin = &f.prefix;
                e.originalName = e.name;
                e.type = entry->d_type;
                f.add(std::move(e));
            }
        }
    }
    return made;
}

std::optional<QString> SnapshotFolders::storedFolder(const QString &path)
{
    // The folders themselves are as the disk has them.
    return storedFolderOnDisk(path);
}

std::optional<QString> SnapshotFolders::find(const QString &folderKey, const QString &name)
{
    Folder *f = folder(folderKey);
    std::optional<QString> first;
    for (const Entry *entry : f->variants(name)) {
        if (entry->name == name)
            return name;
        if (!first || bytewiseLess(entry->name, *first))
            first = entry->name;
    }
    return first;
}

std::optional<FileIdentity> SnapshotFolders::identity(const QString &folderKey, const QString &name)
{
    Entry *entry = folder(folderKey)->exact(name);
    if (!entry)
        return std::nullopt;
    if (entry->copy)
        return entry->copy;
    const struct stat *st = entry->status();
    return st ? std::optional<FileIdentity>(identityOf(*st)) : std::nullopt;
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
    else if (entry->type == DT_REG)
        isFolder = false;
    else if (entry->type != DT_UNKNOWN && entry->type != DT_LNK)
        return false; // a pipe, a socket or a device
    return listable(entry->disk(), name, isFolder);
}

FileResult SnapshotFolders::move(const EntryName &from, const EntryName &to,
                                 const FileIdentity *replaced)
{
    Folder *source = folder(from.folder);
    Entry *moving = nullptr; // the exact spelling, else the first variant in bytewise order
    for (Entry *entry : source->variants(from.name)) {
        if (entry->name == from.name) {
            moving = entry;
            break;
        }
        if (!moving || bytewiseLess(entry->name, moving->name))
            moving = entry;
    }
    if (!source->exists || !moving)
        return FileResult::failure(ENOENT);
    Folder *target = folder(to.folder);
    if (!target->exists)
        return FileResult::failure(ENOENT);

    const auto isReplaced = [&](Entry *entry) {
        const std::optional<FileIdentity> id = identity(to.folder, entry->name);
        return replaced && id && *id == *replaced;
    };
    const Folder::Variants taken = target->variants(to.name);
    Entry *there = nullptr;
    for (Entry *variant : taken) {
        if (variant->name == to.name)
            there = variant;
    }
    if (replaced && !there)
        return FileResult::failure(ENOENT);
    for (Entry *variant : taken) {
        if (variant == moving || (replaced && variant == there) || isReplaced(variant))
            continue;
        // Another name of the source itself (a hard link) counts as the source.
        const struct stat *st = variant->status();
        const struct stat *self = moving->status();
        if (st && self && st->st_dev == self->st_dev && st->st_ino == self->st_ino)
            continue;
        return FileResult::failure(EEXIST);
    }
    if (replaced) {
        if (!isReplaced(there))
            return FileResult::failure(EAGAIN);
        const struct stat *st = there->status();
        if (!st)
            return FileResult::failure(ENOENT);
        const struct stat *self = moving->status();
        if (self && st->st_dev == self->st_dev && st->st_ino == self->st_ino)
            return FileResult::failure(EEXIST);
        struct stat followed;
        if (S_ISDIR(st->st_mode)
            || (S_ISLNK(st->st_mode) && sys::stat(there->disk().constData(), &followed) == 0
                && S_ISDIR(followed.st_mode)))
            return FileResult::failure(EISDIR);
        if ((st->st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            return FileResult::failure(EACCES);
    }
    if (!source->writable || !target->writable)
        return FileResult::failure(EACCES);
    const bool across = source->device != target->device;
    if (across) {
        const struct stat *self = moving->status();
        if (!self)
            return FileResult::failure(ENOENT);
        if (!S_ISREG(self->st_mode))
            return FileResult::failure(EXDEV); // folders and special files stay where they are
    }

    Entry moved = *moving;
    moved.name = to.name;
    if (across)
        moved.copy = FileIdentity{quint64(target->device), ~quint64(0) - ++m_copies};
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
