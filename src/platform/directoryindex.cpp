#include "platform/directoryindex.h"

#include "platform/casefold.h"
#include "platform/pathname.h"

#include <QFile>

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

namespace platform {

namespace {

// How many folders keep an index; the least recently used one goes first.
constexpr qsizetype kMaxFolders = 32;

// A folder's timestamps move in steps of the kernel's clock tick, or of whole seconds on some
// file systems, so a change made in the same step as the last one before the folder was read
// leaves the stamp as it was. An index whose stamp lies within this span of its reading is read
// again at the next lookup. The same span bounds how long after a check the program's own
// changes may be folded into an index.
constexpr qint64 kStampStepNs = 1'000'000'000;

qint64 nanoseconds(const timespec &t)
{
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

qint64 now()
{
    timespec t;
    clock_gettime(CLOCK_REALTIME_COARSE, &t);
    return nanoseconds(t);
}

// What must be unchanged for an index to still describe its folder.
struct Stamp
{
    dev_t dev = 0;
    ino_t ino = 0;
    qint64 mtime = 0;
    qint64 ctime = 0;
    off_t size = 0;
    friend bool operator==(const Stamp &, const Stamp &) = default;
};

std::optional<Stamp> stampOf(const QString &folder)
{
    struct stat st;
    if (::stat(nativePath(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    return Stamp{st.st_dev, st.st_ino, nanoseconds(st.st_mtim), nanoseconds(st.st_ctim),
                 st.st_size};
}

quint64 useCounter = 0; // orders the folders by their last use

// Spellings of one folded name in bytewise order of their file names.
bool bytewiseLess(const QString &a, const QString &b)
{
    return QFile::encodeName(a) < QFile::encodeName(b);
}

} // namespace

struct DirectoryIndex::Folder
{
    Stamp stamp;
    bool racy = false;
    qint64 checkedAt = 0; // when the stamp was last found to match the folder
    quint64 lastUse = 0;
    QHash<QString, QStringList> byFolded;

    void add(const QString &name)
    {
        QStringList &spellings = byFolded[foldName(name)];
        const auto at = std::lower_bound(spellings.begin(), spellings.end(), name, bytewiseLess);
        if (at == spellings.end() || *at != name)
            spellings.insert(at, name);
    }

    void remove(const QString &name)
    {
        const auto it = byFolded.find(foldName(name));
        if (it == byFolded.end())
            return;
        it->removeOne(name);
        if (it->isEmpty())
            byFolded.erase(it);
    }
};

DirectoryIndex &DirectoryIndex::instance()
{
    static DirectoryIndex index;
    return index;
}

DirectoryIndex::Folder *DirectoryIndex::current(const QString &folder)
{
    const qint64 checkedAt = now(); // before the stat, so that a racy stamp is never missed
    const std::optional<Stamp> stamp = stampOf(folder);
    if (!stamp) {
        m_folders.remove(folder);
        return nullptr;
    }
    const auto found = m_folders.constFind(folder);
    if (found != m_folders.cend() && !(*found)->racy && (*found)->stamp == *stamp) {
        (*found)->checkedAt = checkedAt;
        (*found)->lastUse = ++useCounter;
        return found->get();
    }

    DIR *dir = ::opendir(nativePath(folder).constData());
    if (!dir) {
        m_folders.remove(folder);
        return nullptr;
    }
    auto index = std::make_shared<Folder>();
    if (found != m_folders.cend())
        index->byFolded.reserve((*found)->byFolded.size());
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        index->add(QFile::decodeName(name));
    }
    ::closedir(dir);

    const qint64 latest = std::max(stamp->mtime, stamp->ctime);
    index->stamp = *stamp;
    index->racy = latest > checkedAt - kStampStepNs && latest < checkedAt + kStampStepNs;
    index->checkedAt = checkedAt;
    index->lastUse = ++useCounter;

    if (found == m_folders.cend() && m_folders.size() >= kMaxFolders) {
        const auto oldest = std::min_element(
            m_folders.begin(), m_folders.end(),
            [](const auto &a, const auto &b) { return a->lastUse < b->lastUse; });
        m_folders.erase(oldest);
    }
    Folder *result = index.get();
    m_folders.insert(folder, std::move(index));
    return result;
}

std::optional<QString> DirectoryIndex::find(const QString &folder, const QString &name)
{
    Folder *index = current(folder);
    if (!index)
        return std::nullopt;
    const auto it = index->byFolded.constFind(foldName(name));
    if (it == index->byFolded.cend())
        return std::nullopt;
    return it->contains(name) ? name : it->first();
}

QStringList DirectoryIndex::variants(const QString &folder, const QString &name)
{
    Folder *index = current(folder);
    return index ? index->byFolded.value(foldName(name)) : QStringList();
}

QStringList DirectoryIndex::entries(const QString &folder)
{
    Folder *index = current(folder);
    QStringList names;
    if (!index)
        return names;
    names.reserve(index->byFolded.size());
    for (const QStringList &spellings : std::as_const(index->byFolded))
        names += spellings;
    return names;
}

DirectoryIndex::Folder *DirectoryIndex::noted(const QString &folder)
{
    const auto found = m_folders.constFind(folder);
    if (found == m_folders.cend())
        return nullptr;
    // Our own change moved the folder's stamp; taking the new one keeps the index. That is
    // only sound right after the index was found current: one not checked for a while may have
    // missed a change by someone else, and is dropped instead. The recent-stamp mark goes as
    // well, or a batch whose every lookup follows a change of its own would read the folder
    // at each step.
    const std::optional<Stamp> stamp = stampOf(folder);
    Folder *index = found->get();
    if (!stamp || index->stamp.dev != stamp->dev || index->stamp.ino != stamp->ino
        || now() - index->checkedAt > kStampStepNs) {
        m_folders.remove(folder);
        return nullptr;
    }
    index->stamp = *stamp;
    index->racy = false;
    return index;
}

void DirectoryIndex::noteAdded(const QString &folder, const QString &name)
{
    if (Folder *index = noted(folder))
        index->add(name);
}

void DirectoryIndex::noteRemoved(const QString &folder, const QString &name)
{
    if (Folder *index = noted(folder))
        index->remove(name);
}

void DirectoryIndex::invalidate(const QString &folder)
{
    m_folders.remove(folder);
}

void DirectoryIndex::clear()
{
    m_folders.clear();
}

} // namespace platform
