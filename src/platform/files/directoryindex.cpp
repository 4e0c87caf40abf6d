#include "platform/files/directoryindex.h"

#include "platform/files/casefold.h"
#include "platform/files/fd.h"
#include "platform/files/fileattributes.h"
#include "platform/files/pathname.h"
#include "platform/files/syscalls.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// How many folders keep an index; the least recently used one goes first.
constexpr qsizetype kMaxFolders = 32;

// A folder's timestamps move in steps of the kernel's clock tick, or of whole seconds on some
// file systems, so a change made in the same step as the last one before the folder was read
// leaves the stamp as it was. An index whose stamp lies within this span of its reading is
// recent. The same span bounds how long after a check the program's own changes may be folded
// into an index.
constexpr qint64 kStampStepNs = 1'000'000'000;

// A recent index of at most this many entries is read again at every lookup that finds its
// stamp unchanged; reading it costs little more than the lookup.
constexpr qsizetype kSmallFolder = 256;

// A larger recent index is read again once the time since its last reading is this many times
// what the reading took: the readings then take at most a ninth of the time.
constexpr qint64 kRereadRatio = 8;

// Inside an operation a held folder's path is walked again after this long (see the header).
constexpr qint64 kPathRecheckNs = 1'000'000;

qint64 nanoseconds(const timespec &t)
{
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// The clock the kernel stamps files with, at its own granularity: the coarse real-time clock,
// read as the kernel reads it for a time stamp, so that it compares with the folders' stamps.
// No monotonic clock does (they count from another origin), nor a finer one (a stamp may lie
// up to a tick behind its fine reading).
qint64 fileClock()
{
    timespec t;
    clock_gettime(CLOCK_REALTIME_COARSE, &t);
    return nanoseconds(t);
}

// Nanoseconds on the monotonic clock since the first reading; the index's own timings (how
// old a check is, how long a reading took) compare readings of this clock only.
qint64 monotonic()
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.nsecsElapsed();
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

Stamp stampOf(const struct stat &st)
{
    return Stamp{st.st_dev, st.st_ino, nanoseconds(st.st_mtim), nanoseconds(st.st_ctim),
                 st.st_size};
}

bool statFolder(const QByteArray &native, struct stat *st)
{
    return sys::stat(native.constData(), st) == 0 && S_ISDIR(st->st_mode);
}

bool sameFolder(const Stamp &stamp, const struct stat &st)
{
    return stamp.dev == st.st_dev && stamp.ino == st.st_ino;
}

// An entry's kind in the index: its type as a listing gives it (DT_*, four bits) and, once read,
// its hidden and system attributes. They travel with the entry when the program renames it.
constexpr quint8 kTypeMask = 0x0F;
constexpr quint8 kAttributesKnown = 0x10; // the attribute was read
constexpr quint8 kAttributeStored = 0x20; // the entry has one; otherwise its name decides
constexpr quint8 kStoredHidden = 0x40;
constexpr quint8 kStoredSystem = 0x80;

// Spellings of one folded name in bytewise order of their file names.
bool bytewiseLess(const QString &a, const QString &b)
{
    return nativePath(a) < nativePath(b);
}

// The names of one folder, found by their folded form: open addressing over a hash of the
// folded name, computed while folding, so that a lookup neither copies nor allocates. The
// spellings lie end to end in one block of UTF-16 text; every spelling has a slot of its own,
// and the spellings of one folded name share its hash. A removed name's slot is filled from the
// slots after it (no slot is left marked as emptied), so a batch of renames never has the
// slots laid out anew; the text it leaves behind is moved together in place.
class NameTable
{
public:
    // The hash of the folded name, taken four UTF-16 units at a time: a word of ASCII units has
    // its letters folded all at once; any other word unit by unit.
    template<typename Unit>
    static quint64 hashOf(const Unit *units, qsizetype length)
    {
        quint64 h = seed() ^ quint64(length);
        qsizetype i = 0;
        for (; i + 4 <= length; i += 4)
            h = mix(h, foldedWord(units + i, 4));
        if (i < length)
            h = mix(h, foldedWord(units + i, length - i));
        // Spread into the low bits the table uses; 0 and 1 mark free and emptied slots.
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdULL;
        h ^= h >> 33;
        h *= 0xc4ceb9fe1a85ec53ULL;
        h ^= h >> 33;
        return h < kFirstHash ? h + kFirstHash : h;
    }

    static quint64 hashOf(QStringView name) { return hashOf(name.utf16(), name.size()); }

    qsizetype size() const { return m_live; }

    void reserve(qsizetype count, qsizetype textUnits = 0)
    {
        if (count * 10 > qsizetype(m_slots.size()) * 7)
            rehash(count * 10 / 7 + 1);
        m_text.reserve(size_t(textUnits));
    }

    bool contains(QStringView name, quint64 hash) const
    {
        for (size_t i = hash & m_mask; !m_slots.empty() && m_slots[i].hash != kFree;
             i = (i + 1) & m_mask) {
            if (m_slots[i].hash == hash && namesEqualFolded(text(m_slots[i]), name))
                return true;
        }
        return false;
    }

    bool containsExact(QStringView name, quint64 hash) const
    {
        return findExact(name, hash) != kNone;
    }

    // The spellings of the name, in bytewise order of their file names.
    QStringList spellings(QStringView name, quint64 hash) const
    {
        QStringList all;
        for (size_t i = hash & m_mask; !m_slots.empty() && m_slots[i].hash != kFree;
             i = (i + 1) & m_mask) {
            if (m_slots[i].hash == hash && namesEqualFolded(text(m_slots[i]), name))
                all << text(m_slots[i]).toString();
        }
        if (all.size() > 1)
            std::sort(all.begin(), all.end(), bytewiseLess);
        return all;
    }

    // `type` is the entry's type as a listing gives it (DT_DIR, DT_REG, ...; DT_UNKNOWN when
    // not known).
    template<typename Unit>
    void insert(const Unit *units, qsizetype length, quint64 hash, quint8 type = DT_UNKNOWN)
    {
        // Renames leave the old names' text behind; it is moved together before it would be
        // half the store, or make the store grow while a quarter of it is left behind.
        if ((m_live + 1) * 10 > qsizetype(m_slots.size()) * 7)
            rehash((m_live + 1) * 15 / 7 + 16);
        else if (m_garbage > 4096
                 && (m_garbage * 2 > qsizetype(m_text.size())
                     || (m_text.size() + size_t(length) > m_text.capacity()
                         && m_garbage * 4 > qsizetype(m_text.size()))))
            compactText();
        size_t i = hash & m_mask;
        for (; m_slots[i].hash != kFree; i = (i + 1) & m_mask) {
            if (m_slots[i].hash == hash && equalUnits(text(m_slots[i]), units, length))
                return; // there already
        }
        m_slots[i] = Slot{hash, quint32(m_text.size()), quint16(length), type};
        m_text.insert(m_text.end(), units, units + length);
        ++m_live;
    }

    void insert(QStringView name, quint64 hash, quint8 type = DT_UNKNOWN)
    {
        insert(name.utf16(), name.size(), hash, type);
    }

    // Returns the type the entry had.
    quint8 erase(QStringView name, quint64 hash)
    {
        size_t i = findExact(name, hash);
        if (i == kNone)
            return DT_UNKNOWN;
        const quint8 type = m_slots[i].type;
        m_garbage += m_slots[i].length;
        --m_live;
        // Every later slot of the run that may sit in the hole moves back into it, so that each
        // name is still found from its home slot without a gap on the way.
        for (size_t j = (i + 1) & m_mask; m_slots[j].hash != kFree; j = (j + 1) & m_mask) {
            const size_t home = m_slots[j].hash & m_mask;
            const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
            if (stays)
                continue;
            m_slots[i] = m_slots[j];
            i = j;
        }
        m_slots[i] = Slot{};
        return type;
    }

    // The type of the entry of exactly this name; DT_UNKNOWN when not known or not listed.
    quint8 typeOf(QStringView name, quint64 hash) const
    {
        const size_t i = findExact(name, hash);
        return i == kNone ? quint8(DT_UNKNOWN) : quint8(m_slots[i].type & kTypeMask);
    }

    // Calls f(name, kind) for each entry, where kind is the entry's type (the low four bits) and
    // what is known of its attributes (see kAttributesKnown), for f to change.
    template<typename F>
    void forEachKind(F f)
    {
        for (Slot &slot : m_slots) {
            if (slot.hash >= kFirstHash)
                f(text(slot), slot.type);
        }
    }

    template<typename F>
    void forEach(F f) const
    {
        for (const Slot &slot : m_slots) {
            if (slot.hash >= kFirstHash)
                f(text(slot));
        }
    }

private:
    static constexpr quint64 kFree = 0;
    static constexpr quint64 kFirstHash = 2;
    static constexpr size_t kNone = size_t(-1);

    struct Slot
    {
        quint64 hash = kFree;
        quint32 offset = 0;
        quint16 length = 0; // a name holds at most 255 bytes, so as many units
        quint8 type = DT_UNKNOWN;
    };

    // Names come from whoever writes into the folder: a seed of this run keeps them from
    // being chosen to collide.
    static quint64 seed()
    {
        static const quint64 value
            = 0xcbf29ce484222325ULL ^ QRandomGenerator::system()->generate64();
        return value;
    }

    static quint64 mix(quint64 h, quint64 word)
    {
        h ^= word;
        h *= 0x9e3779b97f4a7c15ULL;
        return h ^ (h >> 29);
    }

    // Up to four units in one word, folded.
    template<typename Unit>
    static quint64 foldedWord(const Unit *units, qsizetype count)
    {
        quint64 word = 0;
        for (qsizetype k = 0; k < count; ++k)
            word |= quint64(char16_t(units[k])) << (16 * k);
        constexpr quint64 kHigh = 0xff80ff80ff80ff80ULL; // any unit beyond ASCII
        if ((word & kHigh) == 0) {
            // Per unit: bit 7 set by the first sum when the unit is 'a' or above, by the
            // second when it is above 'z'; units stay below 0x80, so no sum carries over.
            constexpr quint64 kOnes = 0x0001000100010001ULL;
            const quint64 fromA = word + kOnes * (0x80 - u'a');
            const quint64 pastZ = word + kOnes * (0x80 - u'z' - 1);
            const quint64 lower = (fromA & ~pastZ) & (kOnes * 0x80);
            return word - (lower >> 2); // 0x20 off each small letter
        }
        word = 0;
        for (qsizetype k = 0; k < count; ++k)
            word |= quint64(foldChar(QChar(char16_t(units[k]))).unicode()) << (16 * k);
        return word;
    }

    template<typename Unit>
    static bool equalUnits(QStringView a, const Unit *units, qsizetype length)
    {
        if (a.size() != length)
            return false;
        for (qsizetype i = 0; i < length; ++i) {
            if (a[i].unicode() != char16_t(units[i]))
                return false;
        }
        return true;
    }

    QStringView text(const Slot &slot) const
    {
        return QStringView(m_text.data() + slot.offset, qsizetype(slot.length));
    }

    size_t findExact(QStringView name, quint64 hash) const
    {
        for (size_t i = hash & m_mask; !m_slots.empty() && m_slots[i].hash != kFree;
             i = (i + 1) & m_mask) {
            if (m_slots[i].hash == hash && text(m_slots[i]) == name)
                return i;
        }
        return kNone;
    }

    // Lays the slots out in a table of at least `capacity` slots; the text of removed names goes
    // first where it makes up half of the block.
    void rehash(qsizetype capacity)
    {
        if (m_garbage * 2 > qsizetype(m_text.size()))
            compactText();
        size_t size = 16;
        while (qsizetype(size) < capacity)
            size *= 2;
        std::vector<Slot> old(size);
        old.swap(m_slots);
        m_mask = size - 1;
        for (const Slot &slot : old) {
            if (slot.hash < kFirstHash)
                continue;
            size_t i = slot.hash & m_mask;
            while (m_slots[i].hash != kFree)
                i = (i + 1) & m_mask;
            m_slots[i] = slot;
        }
    }

    // Moves the live names' text together, in place, in the order it lies in.
    void compactText()
    {
        std::vector<std::pair<quint32, quint32>> order; // text offset, slot
        order.reserve(size_t(m_live));
        for (size_t i = 0; i < m_slots.size(); ++i) {
            if (m_slots[i].hash >= kFirstHash)
                order.emplace_back(m_slots[i].offset, quint32(i));
        }
        std::sort(order.begin(), order.end());
        size_t to = 0;
        for (const auto &[offset, slot] : order) {
            const size_t length = m_slots[slot].length;
            if (to != offset)
                std::memmove(m_text.data() + to, m_text.data() + offset, length * sizeof(char16_t));
            m_slots[slot].offset = quint32(to);
            to += length;
        }
        m_text.resize(to);
        m_garbage = 0;
    }

    std::vector<Slot> m_slots;
    std::vector<char16_t> m_text;
    size_t m_mask = 0;
    qsizetype m_live = 0;
    qsizetype m_garbage = 0; // units of text no slot refers to
};

} // namespace

quint64 DirectoryIndex::foldedHash(QStringView name)
{
    return NameTable::hashOf(name);
}

// Hashing a name costs about 170 instructions, and a step of a batch hashed each of its two
// names three times (its lookup, the move's probe, the noted change): about 700 instructions a
// file (callgrind, 10,000 files) that the memory of the last four saves.
quint64 DirectoryIndex::hashOf(const QString &name)
{
    for (const HashedName &hashed : m_hashed) {
        if (hashed.name.constData() == name.constData() && hashed.name.size() == name.size()
            && !name.isNull())
            return hashed.hash;
    }
    HashedName &slot = m_hashed[m_nextHashed];
    m_nextHashed = (m_nextHashed + 1) % 4;
    slot.name = name;
    slot.hash = NameTable::hashOf(name);
    return slot.hash;
}

namespace {

// Calls f(name, length, ascii, type) for each entry of the folder but "." and "..", reading the
// kernel's records (linux_dirent64) from the start; false when the folder cannot be read.
template<typename F>
bool forEachEntry(int fd, F f)
{
    if (::lseek(fd, 0, SEEK_SET) != 0)
        return false;
    constexpr size_t kLengthAt = 16; // d_ino and d_off come first
    constexpr size_t kTypeAt = 18;
    constexpr size_t kNameAt = 19;
    alignas(8) static char records[1 << 16];
    for (;;) {
        const ssize_t got = sys::getdents64(fd, records, sizeof records);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        for (size_t at = 0; at + kNameAt < size_t(got);) {
            const char *record = records + at;
            quint16 length;
            std::memcpy(&length, record + kLengthAt, sizeof length);
            if (length == 0)
                return false;
            at += length;
            const char *name = record + kNameAt;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                continue;
            qsizetype size = 0;
            bool ascii = true;
            for (; name[size] != '\0'; ++size)
                ascii = ascii && uchar(name[size]) < 0x80;
            f(name, size, ascii, quint8(record[kTypeAt]));
        }
    }
}

// Whether the text names the entry the kernel reported under these bytes.
bool sameName(const QString &name, QByteArrayView bytes)
{
    if (name.size() == bytes.size()) {
        bool ascii = true;
        for (qsizetype i = 0; ascii && i < name.size(); ++i) {
            const char16_t u = name[i].unicode();
            ascii = u < 0x80 && uchar(bytes[i]) < 0x80;
            if (ascii && u != char16_t(uchar(bytes[i])))
                return false;
        }
        if (ascii)
            return true;
    }
    return nativePath(name) == bytes;
}

} // namespace

struct DirectoryIndex::Folder
{
    QString path;
    QByteArray native; // the path on its way to the kernel
    Stamp stamp;
    Fd fd; // the folder itself, while held
    bool recent = false; // the stamp lies within a step of the reading (see kStampStepNs)
    qint64 checkedAt = 0; // monotonic, when the stamp was last found to match the folder
    qint64 walkedAt = 0; // monotonic, when the path was last found to lead to the folder
    qint64 readDone = 0; // monotonic, when the last reading ended
    qint64 readCost = 0; // how long it took
    quint64 checkedIn = 0; // the operation that checked it last, 0 for none
    quint64 generation = 0;
    quint64 version = 0; // see contentVersion
    quint64 lastUse = 0;
    int watch = -1; // the folder's watch for changes of its names, -1 for none
    bool dirty = false; // the watch saw a change that was not the program's own
    NameTable names;

    Folder() = default;
    Folder(const Folder &) = delete;
    Folder &operator=(const Folder &) = delete;
};

DirectoryIndex::DirectoryIndex(Watching watching)
    : m_notify(watching == Watching::Changes ? kNoNotify : -1)
{ }

DirectoryIndex::~DirectoryIndex()
{
    if (m_notify >= 0)
        ::close(m_notify); // the watches go with it
}

DirectoryIndex &programIndex()
{
    static DirectoryIndex index;
    return index;
}

DirectoryIndex::Operation::Operation(DirectoryIndex &index)
    : m_index(index)
{
    if (m_index.m_depth++ == 0)
        ++m_index.m_operation;
}

DirectoryIndex::Operation::~Operation()
{
    --m_index.m_depth;
}

DirectoryIndex::Hold::Hold(DirectoryIndex &index)
    : m_index(index)
{
    ++m_index.m_holds;
}

DirectoryIndex::Hold::~Hold()
{
    if (--m_index.m_holds == 0)
        m_index.release();
}

void DirectoryIndex::release()
{
    for (const std::shared_ptr<Folder> &folder : std::as_const(m_folders))
        folder->fd.reset();
}

DirectoryIndex::Folder *DirectoryIndex::lookup(const QString &folder)
{
    // A step asks for its one or two folders many times, in one and the same text: the copy
    // kept here holds that text as it was, so the same buffer means the same folder.
    if (m_last && folder.constData() == m_lastText.constData()
        && folder.size() == m_lastText.size())
        return m_last;
    if (m_last && m_last->path == folder) {
        m_lastText = folder;
        return m_last;
    }
    const auto found = m_folders.constFind(folder);
    m_last = found == m_folders.cend() ? nullptr : found->get();
    m_lastText = m_last ? folder : QString();
    return m_last;
}

void DirectoryIndex::remove(QStringView folder)
{
    if (m_last && m_last->path == folder) {
        m_last = nullptr;
        m_lastText.clear();
    }
    const auto found = m_folders.constFind(folder.toString());
    if (found == m_folders.cend())
        return;
    const int watch = (*found)->watch;
    m_folders.erase(found);
    releaseWatch(watch);
}

int DirectoryIndex::watchFolder(int fd, const QByteArray &native)
{
    if (m_notify == kNoNotify)
        m_notify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_notify < 0)
        return -1;
    constexpr quint32 kEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF
        | IN_MOVE_SELF | IN_ONLYDIR;
    // Through the descriptor, so that the watch is on the folder that is read; without /proc,
    // through the path, when it still leads to that folder afterwards.
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    int watch = ::inotify_add_watch(m_notify, self.constData(), kEvents);
    if (watch < 0 && errno == ENOENT) {
        watch = ::inotify_add_watch(m_notify, native.constData(), kEvents);
        struct stat read, watched;
        if (watch >= 0
            && (sys::fstat(fd, &read) != 0 || !statFolder(native, &watched)
                || read.st_dev != watched.st_dev || read.st_ino != watched.st_ino)) {
            if (!m_watchUsers.contains(watch))
                ::inotify_rm_watch(m_notify, watch);
            watch = -1;
        }
    }
    if (watch >= 0)
        ++m_watchUsers[watch];
    return watch;
}

void DirectoryIndex::releaseWatch(int watch)
{
    if (watch < 0)
        return;
    const auto users = m_watchUsers.find(watch);
    if (users == m_watchUsers.end() || --*users > 0)
        return;
    m_watchUsers.erase(users);
    m_expected.remove(watch);
    ::inotify_rm_watch(m_notify, watch);
}

void DirectoryIndex::expect(Folder *index, bool added, const QString &name)
{
    if (index->watch < 0)
        return;
    // Another spelling of the same folder has an index of its own, which this change passes by.
    if (m_watchUsers.value(index->watch) > 1) {
        for (const std::shared_ptr<Folder> &other : std::as_const(m_folders)) {
            if (other.get() != index && other->watch == index->watch)
                other->dirty = true;
        }
    }
    m_expected[index->watch].push_back(Expected{added, name});
}

void DirectoryIndex::markChanged(int watch, bool gone)
{
    m_expected.remove(watch);
    for (const std::shared_ptr<Folder> &folder : std::as_const(m_folders)) {
        if (folder->watch == watch) {
            folder->dirty = true;
            if (gone)
                folder->watch = -1;
        }
    }
    if (gone)
        m_watchUsers.remove(watch);
}

void DirectoryIndex::drainEvents()
{
    if (m_notify < 0)
        return;
    constexpr size_t kLargest = sizeof(inotify_event) + NAME_MAX + 1;
    alignas(inotify_event) char buffer[16 * kLargest];
    for (;;) {
        const ssize_t got = sys::read(m_notify, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return; // EAGAIN: nothing waits
        for (ssize_t at = 0; at < got;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                // Changes were lost: nothing is known of any folder.
                for (const std::shared_ptr<Folder> &folder : std::as_const(m_folders))
                    folder->dirty = true;
                m_expected.clear();
                continue;
            }
            if (event->mask & IN_IGNORED) {
                markChanged(event->wd, true); // the folder is gone or its file system unmounted
                continue;
            }
            const bool added = event->mask & (IN_CREATE | IN_MOVED_TO);
            const bool removed = event->mask & (IN_DELETE | IN_MOVED_FROM);
            const auto expected = m_expected.find(event->wd);
            if ((added || removed) && event->len > 0 && expected != m_expected.end()
                && !expected->empty()) {
                const Expected &next = expected->front();
                const QByteArrayView name(event->name,
                                          qsizetype(qstrnlen(event->name, event->len)));
                if (next.added == added && sameName(next.name, name)) {
                    expected->pop_front();
                    continue;
                }
            }
            markChanged(event->wd, false);
        }
        // A read that left room for another event of any size took all there was.
        if (size_t(got) + kLargest <= sizeof buffer)
            return;
    }
}

DirectoryIndex::Folder *DirectoryIndex::current(const QString &folder, bool build)
{
    Folder *index = lookup(folder);
    if (!index && !build)
        return nullptr;
    const bool inOperation = m_depth > 0;
    if (index && inOperation && index->checkedIn == m_operation)
        return index;

    const qint64 now = monotonic();
    QByteArray unindexed;
    if (!index)
        unindexed = nativePath(folder);
    const QByteArray &native = index ? index->native : unindexed;
    const bool pathFresh
        = index && index->fd.valid() && inOperation && now - index->walkedAt < kPathRecheckNs;
    // A held, watched folder whose path was walked a moment ago: its watch alone tells whether
    // it changed (a folder moved away or removed reports that too), so no status is read.
    if (pathFresh && index->watch >= 0) {
        drainEvents();
        if (!index->dirty && index->watch >= 0) {
            index->checkedAt = now;
            index->checkedIn = m_operation;
            index->lastUse = ++m_useCounter;
            return index;
        }
    }
    struct stat st;
    bool walked = true;
    if (pathFresh && sys::fstat(index->fd.get(), &st) == 0) {
        walked = false;
    } else if (!statFolder(native, &st)) {
        remove(folder);
        return nullptr;
    }

    bool trusted = false;
    if (index && index->watch >= 0) {
        // The watch reports every change of a name since the folder was read: when all of them
        // were the program's own, already applied, the index is current, whatever the stamp
        // says; a change of any other hand, or of the folder itself, is read again.
        drainEvents();
        trusted = !index->dirty && index->watch >= 0 && sameFolder(index->stamp, st);
        if (trusted)
            index->stamp = stampOf(st);
    } else if (index && index->stamp == stampOf(st)) {
        const qint64 latest = std::max(index->stamp.mtime, index->stamp.ctime);
        trusted = !index->recent
            || !(fileClock() >= latest + kStampStepNs || index->names.size() <= kSmallFolder
                 || now - index->readDone >= kRereadRatio * index->readCost);
    }
    if (trusted) {
        if (walked) {
            index->walkedAt = now;
            // A batch holds its folders from their next check on.
            if (m_holds > 0 && !index->fd.valid()) {
                Fd fd(sys::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
                struct stat held;
                if (fd.valid() && sys::fstat(fd.get(), &held) == 0
                    && sameFolder(index->stamp, held))
                    index->fd = std::move(fd);
            }
        }
        index->checkedAt = now;
        index->checkedIn = inOperation ? m_operation : 0;
        index->lastUse = ++m_useCounter;
        return index;
    }
    // The folder is read again. A status that came through the descriptor says nothing of where
    // the path leads now, so the path is walked first.
    if (!walked && !statFolder(native, &st)) {
        remove(folder);
        return nullptr;
    }
    Fd fd;
    if (index && index->fd.valid() && sameFolder(index->stamp, st)) {
        fd = std::move(index->fd); // passes to the new index
    } else {
        fd.reset(sys::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!fd.valid()) {
            remove(folder);
            return nullptr;
        }
    }
    // Read before the reading's own stat, so that a recent stamp is never missed.
    const qint64 readAt = fileClock();
    const QByteArray path = native; // the old index, and `native` with it, goes in the reading
    Folder *result = read(folder, index, std::move(fd));
    if (result) {
        result->native = path;
        // The index is as current as the folder's status after the reading says: when it is
        // still the stamp taken before it, nothing changed meanwhile. A reading of a folder of
        // millions of names takes more than a second, and an index counted as checked at its
        // start would be dropped by the next change of the program's own (see noted()), and
        // read again at every step of a batch.
        struct stat after;
        const bool unchanged = (result->fd.valid() ? sys::fstat(result->fd.get(), &after) == 0
                                                   : statFolder(path, &after))
            && stampOf(after) == result->stamp;
        result->checkedAt = unchanged ? monotonic() : now;
        result->walkedAt = now;
        result->checkedIn = inOperation ? m_operation : 0;
        const qint64 latest = std::max(result->stamp.mtime, result->stamp.ctime);
        result->recent = latest > readAt - kStampStepNs && latest < readAt + kStampStepNs;
    }
    return result;
}

// Builds the folder's index from the open descriptor `fd`, which it takes over: kept in the
// index while held, closed otherwise.
DirectoryIndex::Folder *DirectoryIndex::read(QStringView folder, Folder *previous, Fd fd)
{
    const qint64 started = monotonic();
    auto index = std::make_shared<Folder>();
    index->path = folder.toString();
    // Events waiting now concern what this reading sees anyway; the watch is set before the
    // reading, so that a change during it shows at the next check.
    drainEvents();
    const int previousWatch = previous ? previous->watch : -1;
    if (previousWatch >= 0)
        m_expected.remove(previousWatch);
    index->watch = watchFolder(fd.get(), previous ? previous->native : nativePath(folder));
    struct stat st;
    // The stamp is the status of what is read, taken before the reading, so that a change
    // during the reading shows at the next check.
    if (sys::fstat(fd.get(), &st) != 0) {
        releaseWatch(index->watch);
        remove(folder);
        return nullptr;
    }
    index->stamp = stampOf(st);
    // Sized once from what the folder held before, or from its size: tmpfs counts 20 bytes an
    // entry, and other file systems more, so the guess errs on the large side (room reserved
    // for the text is only address space until it is written).
    const qsizetype expected
        = previous ? previous->names.size() : qsizetype(std::min<off_t>(st.st_size / 20, 1 << 18));
    index->names.reserve(expected, expected * 24);
    const bool complete
        = forEachEntry(fd.get(), [&](const char *name, qsizetype length, bool ascii, quint8 type) {
              if (ascii) {
                  index->names.insert(name, length, NameTable::hashOf(name, length), type);
              } else {
                  const QString decoded = fromNativePath(QByteArrayView(name, length));
                  index->names.insert(decoded, NameTable::hashOf(decoded), type);
              }
          });
    if (!complete) {
        releaseWatch(index->watch);
        remove(folder);
        return nullptr;
    }
    if (m_holds > 0)
        index->fd = std::move(fd);

    index->generation = ++m_generationCounter;
    index->version = ++m_versionCounter;
    index->lastUse = ++m_useCounter;
    index->readDone = monotonic();
    index->readCost = index->readDone - started;

    if (!previous && m_folders.size() >= kMaxFolders) {
        const auto oldest = std::min_element(
            m_folders.begin(), m_folders.end(),
            [](const auto &a, const auto &b) { return a->lastUse < b->lastUse; });
        if (oldest->get() == m_last) {
            m_last = nullptr;
            m_lastText.clear();
        }
        const int watch = (*oldest)->watch;
        m_folders.erase(oldest);
        releaseWatch(watch);
    }
    Folder *result = index.get();
    m_folders.insert(result->path, index); // replaces (and frees) the previous index
    m_last = result;
    m_lastText.clear();
    releaseWatch(previousWatch); // the new index holds the watch again where it is the same
    return result;
}

std::optional<QString> DirectoryIndex::find(const QString &folder, const QString &name)
{
    Folder *index = current(folder);
    if (!index)
        return std::nullopt;
    const quint64 hash = hashOf(name);
    if (index->names.containsExact(name, hash))
        return name;
    const QStringList spellings = index->names.spellings(name, hash);
    if (spellings.isEmpty())
        return std::nullopt;
    return spellings.first();
}

QStringList DirectoryIndex::variants(const QString &folder, const QString &name)
{
    Folder *index = current(folder);
    return index ? index->names.spellings(name, hashOf(name)) : QStringList();
}

QStringList DirectoryIndex::namesBeginningWith(const QString &folder, QStringView prefix)
{
    Folder *index = current(folder);
    QStringList names;
    if (!index)
        return names;
    index->names.forEach([&](QStringView name) {
        if (name.startsWith(prefix))
            names << name.toString();
    });
    return names;
}

QStringList DirectoryIndex::entries(const QString &folder)
{
    Folder *index = current(folder);
    QStringList names;
    if (!index)
        return names;
    names.reserve(index->names.size());
    index->names.forEach([&names](QStringView name) { names << name.toString(); });
    return names;
}

DirectoryIndex::Probe DirectoryIndex::probe(const QString &folder, const QString &name, bool build)
{
    Probe result;
    Folder *index = current(folder, build);
    if (!index)
        return result;
    result.indexed = true;
    result.descriptor = index->fd.get();
    const quint64 hash = hashOf(name);
    result.exact = index->names.containsExact(name, hash);
    result.taken = result.exact || index->names.contains(name, hash);
    return result;
}

std::optional<bool> DirectoryIndex::listedAsFolder(const QString &folder, const QString &name)
{
    Folder *index = current(folder);
    if (!index)
        return std::nullopt;
    switch (index->names.typeOf(name, hashOf(name))) {
    case DT_UNKNOWN:
        return std::nullopt;
    case DT_DIR:
        return true;
    case DT_LNK: {
        // A link is what it points to now, whatever it pointed to when the folder was read.
        struct stat st;
        const QByteArray entry = nativePath(name);
        const bool found = index->fd.valid()
            ? sys::fstatat(index->fd.get(), entry.constData(), &st, 0) == 0
            : sys::stat(QByteArray(index->native + '/' + entry).constData(), &st) == 0;
        if (!found)
            return std::nullopt;
        return S_ISDIR(st.st_mode);
    }
    default:
        return false;
    }
}

quint64 DirectoryIndex::generation(const QString &folder)
{
    Folder *index = current(folder);
    return index ? index->generation : 0;
}

quint64 DirectoryIndex::contentVersion(const QString &folder)
{
    Folder *index = current(folder);
    return index ? index->version : 0;
}

DirectoryIndex::Folder *DirectoryIndex::noted(const QString &folder)
{
    Folder *index = lookup(folder);
    if (!index)
        return nullptr;
    // A watched folder's events will tell whether the change was the only one.
    if (index->watch >= 0)
        return index->dirty ? nullptr : index;
    // Our own change moved the folder's stamp; taking the new one keeps the index. That is
    // only sound right after the index was found current: one not checked for a while may have
    // missed a change by someone else, and is dropped instead. The recent-stamp mark goes as
    // well, or a batch whose every lookup follows a change of its own would read the folder
    // at each step. A held folder is asked through its descriptor: the change went through it.
    struct stat st;
    const bool found = index->fd.valid()
        ? sys::fstat(index->fd.get(), &st) == 0
        : statFolder(index->native, &st) && sameFolder(index->stamp, st);
    if (!found || monotonic() - index->checkedAt > kStampStepNs) {
        remove(folder);
        return nullptr;
    }
    index->stamp = stampOf(st);
    index->recent = false;
    return index;
}

void DirectoryIndex::noteAdded(const QString &folder, const QString &name)
{
    if (Folder *index = noted(folder)) {
        index->version = ++m_versionCounter;
        index->names.insert(name, hashOf(name));
        expect(index, true, name);
    }
}

void DirectoryIndex::noteRemoved(const QString &folder, const QString &name)
{
    if (Folder *index = noted(folder)) {
        index->version = ++m_versionCounter;
        index->names.erase(name, hashOf(name));
        expect(index, false, name);
    }
}

void DirectoryIndex::noteRenamed(const QString &folder, const QString &from, const QString &to)
{
    if (Folder *index = noted(folder)) {
        index->version = ++m_versionCounter;
        // The entry keeps its type under the new name.
        const quint8 type = index->names.erase(from, hashOf(from));
        index->names.insert(to, hashOf(to), type);
        expect(index, false, from);
        expect(index, true, to);
    }
}

void DirectoryIndex::noteReplaced(const QString &folder, const QString &name)
{
    // The name stays; the entry under it is another one, of a type the listing has not told.
    if (Folder *index = noted(folder)) {
        index->version = ++m_versionCounter;
        const quint64 hash = hashOf(name);
        index->names.erase(name, hash);
        index->names.insert(name, hash);
        expect(index, true, name);
    }
}

std::optional<QStringList>
DirectoryIndex::visibleFiles(const QString &folder, bool readAttributesAgain, bool *followedLinks)
{
    if (followedLinks)
        *followedLinks = false;
    Folder *index = current(folder);
    if (!index)
        return std::nullopt;
    const QByteArray prefix = index->native.endsWith('/') ? index->native : index->native + '/';
    QStringList names;
    names.reserve(index->names.size());
    index->names.forEachKind([&](QStringView name, quint8 &kind) {
        quint8 type = kind & kTypeMask;
        if (type != DT_REG && type != DT_LNK && type != DT_UNKNOWN)
            return;
        QByteArray entry;
        if (type == DT_LNK || type == DT_UNKNOWN || readAttributesAgain
            || !(kind & kAttributesKnown))
            entry = prefix + nativePath(name);
        if (type == DT_UNKNOWN) {
            // Told once by the entry itself, and kept.
            struct stat own;
            if (sys::lstat(entry.constData(), &own) != 0)
                return;
            type = IFTODT(own.st_mode);
            kind = quint8((kind & ~kTypeMask) | type);
        }
        if (type == DT_LNK) {
            // A link is what it points to now; one that leads nowhere is not listed.
            if (followedLinks)
                *followedLinks = true;
            struct stat target;
            if (sys::stat(entry.constData(), &target) != 0 || !S_ISREG(target.st_mode))
                return;
        } else if (type != DT_REG) {
            // Folders, and what is neither a file nor a folder (FIFO, socket, device node).
            return;
        }
        if (readAttributesAgain || !(kind & kAttributesKnown)) {
            kind = quint8((kind & kTypeMask) | kAttributesKnown);
            if (const std::optional<quint32> stored = storedHiddenAndSystemBits(entry)) {
                kind |= kAttributeStored;
                if (*stored & FILE_ATTRIBUTE_HIDDEN)
                    kind |= kStoredHidden;
                if (*stored & FILE_ATTRIBUTE_SYSTEM)
                    kind |= kStoredSystem;
            }
        }
        const QString text = name.toString();
        const bool hidden = (kind & kAttributeStored)
            ? (kind & (kStoredHidden | kStoredSystem)) != 0
            : hiddenByName(text) != 0;
        if (!hidden)
            names << text;
    });
    return names;
}

void DirectoryIndex::invalidate(const QString &folder)
{
    remove(folder);
}

void DirectoryIndex::clear()
{
    m_last = nullptr;
    m_lastText.clear();
    m_folders.clear();
    for (auto it = m_watchUsers.cbegin(); it != m_watchUsers.cend(); ++it)
        ::inotify_rm_watch(m_notify, it.key());
    m_watchUsers.clear();
    m_expected.clear();
}

} // namespace platform
