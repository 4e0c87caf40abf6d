#include "journal/batchjournal.h"

#include "journal/journalformat.h"
#include "platform/files/fd.h"
#include "platform/files/pathname.h"
#include "platform/files/syscalls.h"
#include "rename/renameoutcome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <dirent.h>
#include <exception>
#include <fcntl.h>
#include <limits>
#include <new>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace journalformat;
using platform::FileIdentity;
using platform::FileResult;

namespace {

using Clock = std::chrono::steady_clock;

// Steps wait in memory until this much is buffered or this long has passed since the last
// write: a kill loses at most that much, which the undo finds on disk again.
constexpr qsizetype kFlushBytes = qsizetype(64) * 1024;
constexpr auto kFlushInterval = std::chrono::milliseconds(200);

// From this many files on, their identities are taken on several threads.
constexpr qsizetype kSpreadFrom = 1024;
constexpr qsizetype kMaxThreads = 8;

// How many parts `count` items are cut into: one below kSpreadFrom, else one a core, at most
// kMaxThreads.
qsizetype partsFor(qsizetype count)
{
    return count < kSpreadFrom
        ? 1
        : std::clamp<qsizetype>(qsizetype(std::thread::hardware_concurrency()), 1, kMaxThreads);
}

// Two texts alike, told at once where they share their data.
bool sameText(const QString &a, const QString &b)
{
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

// Runs work(part, from, to) for the `parts` ranges that cut [begin, end) into nearly equal
// pieces, side by side, part 0 on this thread; where no more threads can be had, the rest run
// here too. What a part throws is thrown here once every part is done (the first one's).
template<typename Work>
void inParts(qsizetype begin, qsizetype end, qsizetype parts, const Work &work)
{
    const qsizetype chunk = std::max<qsizetype>(1, (end - begin + parts - 1) / parts);
    const auto range = [&](qsizetype part, qsizetype *from, qsizetype *to) {
        *from = begin + part * chunk;
        *to = std::min(end, *from + chunk);
        return *from < end;
    };
    std::vector<std::exception_ptr> thrown(static_cast<size_t>(parts));
    const auto run = [&work, &thrown](qsizetype part, qsizetype from, qsizetype to) {
        try {
            work(part, from, to);
        } catch (...) {
            thrown[size_t(part)] = std::current_exception();
        }
    };
    std::vector<std::thread> workers;
    workers.reserve(size_t(parts));
    qsizetype part = 1;
    qsizetype from = 0, to = 0;
    try {
        for (; part < parts && range(part, &from, &to); ++part)
            workers.emplace_back(run, part, from, to);
    } catch (const std::system_error &) {
        for (; part < parts && range(part, &from, &to); ++part)
            run(part, from, to);
    }
    if (range(0, &from, &to))
        run(0, from, to);
    for (std::thread &worker : workers)
        worker.join();
    for (const std::exception_ptr &exception : thrown) {
        if (exception)
            std::rethrow_exception(exception);
    }
}

constexpr QByteArrayView kPrefix = "batch-";
constexpr QByteArrayView kSuffix = ".journal";
constexpr QByteArrayView kDamaged = ".damaged";
constexpr QByteArrayView kTemporaryPrefix = ".batch-";
constexpr QByteArrayView kTemporarySuffix = ".tmp";

QByteArray batchFileName(quint64 sequence)
{
    QByteArray name = kPrefix.toByteArray();
    name += QByteArray::number(sequence).rightJustified(10, '0');
    name += kSuffix;
    return name;
}

// The sequence of "batch-N.journal", and of its damaged copies when `damaged` is given.
std::optional<quint64> sequenceOf(QByteArrayView name, bool *damaged = nullptr)
{
    if (!name.startsWith(kPrefix))
        return std::nullopt;
    const qsizetype end = name.indexOf(kSuffix);
    if (end < 0)
        return std::nullopt;
    const std::optional<quint64> sequence = number(name.sliced(6, end - 6));
    if (!sequence)
        return std::nullopt;
    const QByteArrayView rest = name.sliced(end + kSuffix.size());
    if (rest.isEmpty()) {
        if (damaged)
            *damaged = false;
        return sequence;
    }
    if (damaged && rest.endsWith(kDamaged)) {
        *damaged = true;
        return sequence;
    }
    return std::nullopt;
}

// What a batch file may hold, so that reading one takes time and memory in proportion to its
// plan, whatever lies in the file. A plan line or a record holds two names of at most 255 bytes,
// escaped to 765, and numbers: under 2 KiB with room for more fields; a folder line a path of
// at most 4096 bytes, escaped to 12,288. A step brings at most three folders (where it is, where
// it was to go, where it went), so 48 KiB a step is more than any batch written needs; the fixed
// part holds the header, the marks and the zeros a crash may leave after the last line.
constexpr qsizetype kMaxLineBytes = qsizetype(16) * 1024;
constexpr qint64 kBytesPerStep = qint64(48) * 1024;
constexpr qint64 kFixedBytes = qint64(1024) * 1024;
constexpr qsizetype kMaxMarks = 64;

// The lines of a batch file, read a piece at a time: a file is never held whole, only the line
// being read. A last piece without its newline is what a kill left cut short (or the zeros a
// crash left in place of a line) and is no line, however long; a line longer than any the
// journal writes is damage, as is a file that reads past its limit.
class LineReader
{
public:
    explicit LineReader(int fd)
        : m_fd(fd)
    { }

    // The next line without its newline, valid until the next call; nullopt at the end, and when
    // the file cannot be read (failed()).
    std::optional<QByteArrayView> next()
    {
        for (;;) {
            const qsizetype newline = m_buffer.indexOf('\n', m_scanned);
            if (newline >= 0) {
                if (pastLimit(newline + 1))
                    return std::nullopt;
                const QByteArrayView line(m_buffer.constData() + m_start, newline - m_start);
                m_start = m_scanned = newline + 1;
                return line;
            }
            m_scanned = m_buffer.size();
            if (pastLimit())
                return std::nullopt;
            if (m_buffer.size() - m_start > kMaxLineBytes)
                return skipToEnd();
            if (m_ended || !fill())
                return std::nullopt;
        }
    }

    // From now on, a line that ends past `bytes` into the file is damage; until the first call,
    // the end of the header.
    void limit(qint64 bytes) { m_limit = bytes; }
    bool failed() const { return m_failed; }

private:
    // Reads on; false at the end of the file or on a failure.
    bool fill()
    {
        if (m_start > 0) {
            m_buffer.remove(0, m_start);
            m_offset += m_start;
            m_scanned -= m_start;
            m_start = 0;
        }
        // The header is looked at before more than a small piece is read.
        const qsizetype chunk = m_read == 0 ? 4096 : 65536;
        const qsizetype had = m_buffer.size();
        m_buffer.resize(had + chunk);
        ssize_t got = 0;
        do
            got = platform::sys::read(m_fd, m_buffer.data() + had, size_t(chunk));
        while (got < 0 && errno == EINTR);
        m_buffer.resize(had + std::max<qsizetype>(got, 0));
        if (got < 0)
            return fail();
        m_read += got;
        if (got == 0)
            m_ended = true;
        return got > 0;
    }

    // A piece longer than any line: no line at all if it runs to the end of the file.
    std::optional<QByteArrayView> skipToEnd()
    {
        for (;;) {
            if (m_buffer.indexOf('\n', m_start) >= 0) {
                fail();
                return std::nullopt;
            }
            m_start = m_scanned = m_buffer.size();
            if (pastLimit() || m_ended || !fill())
                return std::nullopt;
        }
    }

    bool fail()
    {
        m_failed = true;
        m_ended = true;
        return false;
    }

    // Whether what was looked at runs past the limit, which fails the reading.
    bool pastLimit(qsizetype end = -1)
    {
        if (m_offset + (end < 0 ? m_scanned : end) <= m_limit)
            return false;
        fail();
        return true;
    }

    int m_fd;
    QByteArray m_buffer;
    qsizetype m_start = 0; // where the next line begins
    qsizetype m_scanned = 0; // up to where no newline is
    qint64 m_offset = 0; // of the buffer's first byte in the file
    qint64 m_read = 0;
    qint64 m_limit = kHeader.size() + 1;
    bool m_ended = false;
    bool m_failed = false;
};

// A name as a batch file may hold it: one name of the system, neither empty nor "." or "..",
// holding no "/" and no NUL, at most kMaxNameBytes long.
std::optional<QByteArray> nameField(QByteArrayView field)
{
    std::optional<QByteArray> name = unescaped(field);
    if (!name || name->size() > platform::kMaxNameBytes || *name == "." || *name == ".."
        || name->contains('/') || name->contains('\0'))
        return std::nullopt;
    return name;
}

// A folder as a batch file may hold it: an absolute path as the batch wrote it, without "." or
// ".." among its names, a doubled or trailing separator (but for "/" itself) or a NUL, shorter
// than the system's limit.
std::optional<QByteArray> folderField(QByteArrayView field)
{
    std::optional<QByteArray> folder = unescaped(field);
    if (!folder || !folder->startsWith('/') || folder->size() >= platform::kMaxPathBytes
        || folder->contains('\0'))
        return std::nullopt;
    if (*folder == "/")
        return folder;
    const QByteArrayView path(*folder);
    for (qsizetype from = 1; from <= path.size();) {
        qsizetype to = path.indexOf('/', from);
        if (to < 0)
            to = path.size();
        const QByteArrayView name = path.sliced(from, to - from);
        if (name.isEmpty() || name == "." || name == "..")
            return std::nullopt;
        from = to + 1;
    }
    return folder;
}

// "<device>:<inode>", as the i= and d= fields hold an identity.
std::optional<FileIdentity> identityField(QByteArrayView value)
{
    const qsizetype colon = value.indexOf(':');
    const std::optional<quint64> device = colon > 0 ? number(value.first(colon)) : std::nullopt;
    const std::optional<quint64> inode = device ? number(value.sliced(colon + 1)) : std::nullopt;
    if (!inode)
        return std::nullopt;
    return FileIdentity{*device, *inode};
}

// What is wrong with an entry the journal would read, by what fstat told of it: the errno that
// stands for it and the words for a person; no code where the entry is the user's own.
struct Distrust
{
    int code = 0;
    QString why;
};

// A folder is named in the words, a batch file not: the words follow its path.
Distrust distrust(const struct stat &st, const QString &path, bool folder)
{
    const QString shown
        = folder ? platform::displayName(path) : QCoreApplication::translate("BatchJournal", "it");
    if (folder && !S_ISDIR(st.st_mode))
        return {ENOTDIR,
                QCoreApplication::translate("BatchJournal", "%1 is not a folder").arg(shown)};
    if (!folder && !S_ISREG(st.st_mode))
        return {EINVAL,
                QCoreApplication::translate("BatchJournal", "%1 is not a regular file").arg(shown)};
    if (st.st_uid != ::geteuid())
        return {EPERM,
                QCoreApplication::translate(
                    "BatchJournal", "%1 belongs to another user (uid %2), not to this one (uid %3)")
                    .arg(shown)
                    .arg(st.st_uid)
                    .arg(::geteuid())};
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return {EACCES,
                QCoreApplication::translate(
                    "BatchJournal",
                    "%1 can be written by others (mode %2); \"chmod go-w\" on it mends that")
                    .arg(shown, QString::number(st.st_mode & 07777, 8).rightJustified(4, u'0'))};
    return {};
}

// The numbers of a field "<key><n>:<n>..." with exactly `count` of them.
std::optional<QList<quint64>> numbersAfter(QByteArrayView field, QByteArrayView key,
                                           qsizetype count)
{
    if (!field.startsWith(key))
        return std::nullopt;
    QList<quint64> values;
    QByteArrayView rest = field.sliced(key.size());
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype colon = i + 1 < count ? rest.indexOf(':') : rest.size();
        if (colon < 0)
            return std::nullopt;
        const std::optional<quint64> value = number(rest.first(colon));
        if (!value)
            return std::nullopt;
        values.append(*value);
        rest = rest.sliced(std::min(rest.size(), colon + 1));
    }
    return values;
}

QString timeText(const QDateTime &time)
{
    return time.toString(Qt::ISODateWithMs);
}

// A batch file read back, `size` bytes long as it began to be read. `full` fills the plan and
// the records; without, only the summary is made, and the lines are checked as far as their
// kinds, their order, their counts, their names and their folders. nullopt when the file is
// damaged, or cannot be read. A kill or a power failure while a line was written leaves it cut
// short, or, on some file systems, leaves zeros where its bytes were to be: both end the text
// and are dropped (LineReader).
std::optional<JournalBatch> parseBatch(LineReader &lines, qint64 size, bool full)
{
    JournalBatch batch;
    QList<QString> folders;
    qsizetype folderLines = 0;
    qsizetype marks = 0;
    qsizetype lineNumber = 0;
    qsizetype planned = 0;
    bool ended = false;
    while (const std::optional<QByteArrayView> next = lines.next()) {
        const QByteArrayView line = *next;
        const qsizetype at = lineNumber++;
        if (at == 0) {
            if (line != kHeader)
                return std::nullopt;
            lines.limit(kFixedBytes); // up to the batch line, which tells how much may follow
            continue;
        }
        if (line.size() < 2 || line[1] != ' ')
            return std::nullopt;
        const char kind = line[0];
        if (at == 1) {
            if (kind != 'b')
                return std::nullopt;
            const QList<QByteArrayView> f = fields(line);
            if (f.size() != 4 && f.size() != 5)
                return std::nullopt;
            if (f.size() == 5) {
                const std::optional<quint64> pid = number(f[4]);
                if (!pid || *pid > quint64(std::numeric_limits<qint32>::max()))
                    return std::nullopt;
                batch.pid = qint64(*pid);
            }
            const std::optional<quint64> sequence = number(f[1]);
            const std::optional<quint64> count = number(f[3]);
            batch.started = QDateTime::fromString(QString::fromLatin1(f[2]), Qt::ISODateWithMs);
            // A count no list can hold is damage, not a plan still to come.
            if (!sequence || !count || !batch.started.isValid()
                || *count > quint64(std::numeric_limits<qsizetype>::max()))
                return std::nullopt;
            batch.sequence = *sequence;
            batch.planned = qsizetype(*count);
            // A file far longer than its plan is damage, found before it is read.
            const qint64 limit
                = batch.planned > (std::numeric_limits<qint64>::max() - kFixedBytes) / kBytesPerStep
                ? std::numeric_limits<qint64>::max()
                : kFixedBytes + qint64(batch.planned) * kBytesPerStep;
            if (size > limit)
                return std::nullopt;
            lines.limit(limit);
            if (full) // a plan line takes more than 8 bytes: a count beyond that is damage
                batch.plan.reserve(qsizetype(std::min<qint64>(batch.planned, size / 8)));
            continue;
        }
        const bool inPlan = planned < batch.planned;
        switch (kind) {
        case 'f': {
            // Each step names at most three folders. Divided rather than multiplied: a count
            // near the top of the range would overflow.
            if (folderLines / 3 >= batch.planned)
                return std::nullopt;
            const QList<QByteArrayView> f = fields(line);
            const std::optional<quint64> n
                = f.size() == 3 || f.size() == 4 ? number(f[1]) : std::nullopt;
            const std::optional<QByteArray> folder = n ? folderField(f[2]) : std::nullopt;
            if (!folder || *n != quint64(folderLines))
                return std::nullopt;
            ++folderLines;
            std::optional<FileIdentity> identity;
            if (f.size() == 4) {
                identity = f[3].startsWith("d=") ? identityField(f[3].sliced(2)) : std::nullopt;
                if (!identity)
                    return std::nullopt;
            }
            if (!full)
                break;
            folders.append(platform::fromNativePath(*folder));
            if (identity) {
                // One folder under two numbers is one folder: two identities for it are damage.
                const auto known = batch.folderIdentity.constFind(folders.back());
                if (known != batch.folderIdentity.cend() && *known != *identity)
                    return std::nullopt;
                batch.folderIdentity.insert(folders.back(), *identity);
            }
            break;
        }
        case 'p': {
            if (!inPlan)
                return std::nullopt;
            ++planned;
            const QList<QByteArrayView> f = fields(line);
            if (!full) {
                if (f.size() < 7 || !nameField(f[2]) || !nameField(f[6]))
                    return std::nullopt;
                break;
            }
            if (f.size() != 7 && f.size() != 8)
                return std::nullopt;
            FileStamp stamp;
            if (f.size() == 8) {
                const std::optional<QList<quint64>> values = numbersAfter(f[7], "t=", 3);
                if (!values)
                    return std::nullopt;
                stamp = FileStamp{qint64(values->at(0)), qint64(values->at(1)),
                                  qint64(values->at(2))};
                if (!stamp.taken())
                    return std::nullopt;
            }
            const std::optional<quint64> from = number(f[1]);
            const std::optional<QByteArray> fromName = nameField(f[2]);
            const std::optional<quint64> device = number(f[3]);
            const std::optional<quint64> inode = number(f[4]);
            const std::optional<quint64> to = number(f[5]);
            const std::optional<QByteArray> toName = nameField(f[6]);
            if (!from || !fromName || !device || !inode || !to || !toName
                || *from >= quint64(folders.size()) || *to >= quint64(folders.size()))
                return std::nullopt;
            batch.plan.append({folders[qsizetype(*from)], platform::fromNativePath(*fromName),
                               FileIdentity{*device, *inode}, folders[qsizetype(*to)],
                               platform::fromNativePath(*toName), stamp});
            break;
        }
        case 's': {
            // A batch records each of its files once.
            if (inPlan || ended || batch.done >= batch.planned)
                return std::nullopt;
            ++batch.done;
            if (!full) {
                const QList<QByteArrayView> f = fields(line);
                const std::optional<quint64> value = number(f[1]);
                if (!value || *value >= quint64(batch.planned)
                    || (f.size() >= 4 && !nameField(f[3])))
                    return std::nullopt;
                break;
            }
            const QList<QByteArrayView> f = fields(line);
            const std::optional<quint64> index = number(f[1]);
            if (!index || *index >= quint64(batch.planned))
                return std::nullopt;
            JournalRecord record;
            record.index = qsizetype(*index);
            const JournalStep &step = batch.plan[record.index];
            record.toFolder = step.toFolder;
            record.toName = step.toName;
            if (f.size() >= 4) {
                const std::optional<quint64> folder = number(f[2]);
                const std::optional<QByteArray> name = nameField(f[3]);
                if (!folder || !name || *folder >= quint64(folders.size()))
                    return std::nullopt;
                record.toFolder = folders[qsizetype(*folder)];
                record.toName = platform::fromNativePath(*name);
            } else if (f.size() != 2) {
                return std::nullopt;
            }
            for (qsizetype i = 4; i < f.size(); ++i) {
                const QByteArrayView option = f[i];
                if (option.startsWith("r=")) {
                    const std::optional<QByteArray> name = nameField(option.sliced(2));
                    if (!name)
                        return std::nullopt;
                    record.replaced = platform::fromNativePath(*name);
                } else if (option.startsWith("i=")) {
                    record.newIdentity = identityField(option.sliced(2));
                    if (!record.newIdentity)
                        return std::nullopt;
                } else if (option.startsWith("a=")) {
                    const std::optional<QList<quint64>> values = numbersAfter(option, "a=", 2);
                    if (!values)
                        return std::nullopt;
                    record.moved = MovedStamp{qint64(values->at(0)), qint64(values->at(1))};
                } else {
                    return std::nullopt;
                }
            }
            batch.records.append(std::move(record));
            break;
        }
        case 'n': {
            if (inPlan)
                return std::nullopt;
            if (!full)
                break;
            const std::optional<quint64> folder = number(line.sliced(2));
            if (!folder || *folder >= quint64(folders.size()))
                return std::nullopt;
            if (!batch.renumbering.contains(folders[qsizetype(*folder)]))
                batch.renumbering.append(folders[qsizetype(*folder)]);
            break;
        }
        case 'e': {
            const QByteArrayView how = line.sliced(2);
            if (inPlan || ended || (how != "ended" && how != "cancelled"))
                return std::nullopt;
            ended = true;
            batch.state
                = how == "ended" ? JournalBatch::State::Ended : JournalBatch::State::Cancelled;
            break;
        }
        case 'u':
        case 'k':
            if (inPlan || marks++ >= kMaxMarks)
                return std::nullopt;
            (kind == 'u' ? batch.undone : batch.kept) = true;
            break;
        default:
            return std::nullopt;
        }
    }
    // Short of the header and the whole plan, a batch never began: the plan is published whole,
    // so this is no cut-short batch but damage.
    if (lines.failed() || lineNumber < 2 || planned < batch.planned)
        return std::nullopt;
    return batch;
}

} // namespace

std::optional<SeenFile> seeFile(int dirFd, const char *name)
{
    struct statx st = {};
    if (platform::sys::statx(dirFd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
                             STATX_BASIC_STATS | STATX_BTIME, &st)
        != 0)
        return std::nullopt;
    const auto ns = [](const statx_timestamp &t) {
        return qint64(t.tv_sec) * 1000000000 + qint64(t.tv_nsec);
    };
    SeenFile seen;
    seen.identity
        = FileIdentity{quint64(makedev(st.stx_dev_major, st.stx_dev_minor)), quint64(st.stx_ino)};
    seen.stamp.size = qint64(st.stx_size);
    seen.stamp.modified = ns(st.stx_mtime);
    seen.stamp.born = (st.stx_mask & STATX_BTIME) != 0 ? ns(st.stx_btime) : 0;
    seen.changed = ns(st.stx_ctime);
    seen.regular = S_ISREG(st.stx_mode);
    return seen;
}

QList<FileIdentity> identitiesIn(const QString &folder, const QStringList &names,
                                 QList<FileStamp> *stamps, FileResult *trouble)
{
    QList<FileIdentity> identities(names.size());
    if (stamps)
        *stamps = QList<FileStamp>(names.size());
    if (trouble)
        *trouble = {};
    const platform::Fd dir(platform::sys::open(platform::nativePath(folder).constData(),
                                               O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid()) {
        if (trouble && !names.isEmpty())
            *trouble = FileResult::failure(errno);
        return identities;
    }
    FileIdentity *out = identities.data();
    FileStamp *stampOut = stamps ? stamps->data() : nullptr;
    std::atomic<int> failed{0};
    // A large batch: the stats are spread over a few threads, which the kernel serves side by
    // side (a lookup in a folder takes no lock), so 100,000 files cost a fraction of what they
    // cost one after the other.
    inParts(
        0, names.size(), partsFor(names.size()),
        [&names, out, stampOut, &failed, fd = dir.get()](qsizetype, qsizetype from, qsizetype to) {
            for (qsizetype i = from; i < to; ++i) {
                if (const std::optional<SeenFile> seen
                    = seeFile(fd, platform::KernelName(names.at(i)).get())) {
                    out[i] = seen->identity;
                    if (stampOut)
                        stampOut[i] = seen->stamp;
                } else if (errno != ENOENT && errno != ENOTDIR) {
                    int none = 0;
                    failed.compare_exchange_strong(none, errno ? errno : EIO);
                }
            }
        });
    if (trouble && failed.load() != 0)
        *trouble = FileResult::failure(failed.load());
    return identities;
}

namespace {

// Step `i` of the plan that journalPlan makes.
JournalStepView plannedStep(const QString &sourceFolder, const QStringList &names,
                            const QList<RenameOutcome> &planned,
                            const QList<FileIdentity> &identities, const QList<FileStamp> &stamps,
                            qsizetype i, const QString &targetFolder = {})
{
    const RenameOutcome *outcome = i < planned.size() ? &planned[i] : nullptr;
    const bool named = outcome && !outcome->newName.isEmpty();
    const QString &unnamedFolder = outcome || targetFolder.isEmpty() ? sourceFolder : targetFolder;
    return {sourceFolder,
            names[i],
            identities[i],
            named && !outcome->folder.isEmpty() ? outcome->folder : unnamedFolder,
            named ? outcome->newName : names[i],
            stamps.value(i)};
}

} // namespace

QList<JournalStep> journalPlan(const QString &sourceFolder, const QStringList &names,
                               const QList<RenameOutcome> &planned, FileResult *trouble)
{
    QList<FileStamp> stamps;
    const QList<FileIdentity> identities = identitiesIn(sourceFolder, names, &stamps, trouble);
    QList<JournalStep> plan;
    plan.reserve(names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        const JournalStepView step
            = plannedStep(sourceFolder, names, planned, identities, stamps, i);
        plan.append({step.fromFolder, step.fromName, step.identity, step.toFolder, step.toName,
                     step.stamp});
    }
    return plan;
}

struct BatchJournal::Private
{
    QString directory;
    QStringList setAside;
    QStringList ignored;
    QString refusal; // why the folder was refused last, or empty
    QString lastBatch; // the file of the batch begun last

    // The batch being recorded.
    platform::Fd file;
    // What a step's record is told against, kept small (a batch of 100,000 files would hold
    // 11 MB of whole steps): each file's identity, and where it was planned to go, its folder by
    // its number in the batch file, which is its place in `planFolders`, and its name in
    // `plannedNames` where one was planned other than its old name. A batch planned without new
    // names holds none of them.
    struct Planned
    {
        quint64 device = 0;
        quint64 inode = 0;
        quint32 fromFolder = 0;
        quint32 toFolder = 0;
        bool born = false; // the plan took a birth time, which tells the file after a rename
    };
    std::vector<Planned> plan;
    QStringList plannedNames; // by step, up to the last step with one; null where none
    const QString *plannedName(qsizetype index) const
    {
        return index < plannedNames.size() && !plannedNames.at(index).isNull()
            ? &plannedNames.at(index)
            : nullptr;
    }
    QStringList planFolders;
    // By folder number: whether the batch has looked at a file it renamed into the folder yet,
    // to tell a file system that renumbers files on rename.
    std::vector<bool> folderLooked;
    QHash<QString, quint64> folderNumbers;
    std::optional<std::pair<QString, quint64>> lastFolder;
    QByteArray buffer;
    Clock::time_point lastWrite;
    bool failed = false; // a write failed: the rest of the batch goes unrecorded

    quint64 folderNumber(const QString &folder, QByteArray &out)
    {
        // A batch has one or two folders: the last one asked for is nearly always the one.
        if (lastFolder.has_value() && lastFolder->first == folder)
            return lastFolder->second;
        const auto found = folderNumbers.constFind(folder);
        if (found != folderNumbers.cend()) {
            lastFolder.emplace(folder, *found);
            return *found;
        }
        const quint64 n = quint64(folderNumbers.size());
        folderNumbers.insert(folder, n);
        planFolders.append(folder);
        lastFolder.emplace(folder, n);
        const QByteArray native = platform::nativePath(folder);
        out += "f ";
        appendNumber(out, n);
        out += ' ';
        appendEscaped(out, native);
        // Which folder it is, so that an undo can tell it from another put under its path since.
        struct stat st = {};
        if (platform::sys::stat(native.constData(), &st) == 0) {
            out += " d=";
            appendNumber(out, quint64(st.st_dev));
            out += ':';
            appendNumber(out, quint64(st.st_ino));
        }
        out += '\n';
        return n;
    }

    void writeBuffer()
    {
        if (file.valid() && !failed && !buffer.isEmpty() && !platform::writeAll(file.get(), buffer))
            failed = true;
        buffer.clear();
        lastWrite = Clock::now();
    }

    // Lets go of what the records of a batch are told against.
    void forgetPlan()
    {
        plan.clear();
        plan.shrink_to_fit();
        plannedNames = QStringList();
        planFolders.clear();
        folderLooked.clear();
        folderNumbers.clear();
        lastFolder.reset();
    }

    void close()
    {
        writeBuffer();
        file.reset(); // the lock goes with the descriptor
        forgetPlan();
        failed = false;
    }

    // The batch files of the folder as (sequence, name), oldest first; with `damaged`, the
    // damaged copies instead. Clears the temporary files of programs that have ended.
    QList<std::pair<quint64, QByteArray>> listing(int dirFd, bool damaged) const
    {
        QList<std::pair<quint64, QByteArray>> files;
        const int fd = ::dup(dirFd);
        if (fd < 0)
            return files;
        DIR *stream = platform::sys::fdopendir(fd);
        if (!stream) {
            ::close(fd);
            return files;
        }
        const platform::DirStream dir(stream);
        ::rewinddir(stream);
        while (const dirent *entry = platform::sys::readdir(stream)) {
            const QByteArrayView name(entry->d_name);
            if (name.startsWith(kTemporaryPrefix) && name.endsWith(kTemporarySuffix)) {
                removeIfOrphaned(dirFd, name);
                continue;
            }
            bool isDamaged = false;
            if (const std::optional<quint64> sequence = sequenceOf(name, &isDamaged)) {
                if (isDamaged == damaged)
                    files.append({*sequence, name.toByteArray()});
            }
        }
        std::sort(files.begin(), files.end());
        return files;
    }

    // ".batch-<sequence>.<pid>.tmp" of a process that is gone is what a kill during begin left.
    static void removeIfOrphaned(int dirFd, QByteArrayView name)
    {
        const QByteArrayView middle
            = name.sliced(kTemporaryPrefix.size(),
                          name.size() - kTemporaryPrefix.size() - kTemporarySuffix.size());
        const qsizetype dot = middle.indexOf('.');
        const std::optional<quint64> pid = dot > 0 ? number(middle.sliced(dot + 1)) : std::nullopt;
        if (!pid || *pid == quint64(::getpid()))
            return;
        if (platform::processGone(qint64(*pid)))
            platform::sys::unlinkat(dirFd, name.toByteArray().constData(), 0);
    }

    // The folder `path` opened for reading where it may be believed; otherwise an invalid
    // descriptor, `result` the reason's code and `why` its words (left empty for a folder that
    // is not there). The folder is looked at through the descriptor opened, so that what was
    // checked is what is read.
    static platform::Fd openTrusted(const QString &path, FileResult *result, QString *why)
    {
        const QByteArray native = platform::nativePath(path);
        const QString shown = platform::displayName(path);
        why->clear();
        platform::Fd dir(platform::sys::open(native.constData(),
                                             O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat st = {};
        if (!dir.valid()) {
            const int code = errno;
            if (code == ENOENT) {
                *result = FileResult::failure(code);
            } else if ((code == ELOOP || code == ENOTDIR)
                       && platform::sys::lstat(native.constData(), &st) == 0
                       && S_ISLNK(st.st_mode)) {
                *result = FileResult::failure(ELOOP);
                *why = QCoreApplication::translate(
                           "BatchJournal",
                           "%1 is a symbolic link; the journal is read only from a folder itself")
                           .arg(shown);
            } else if (code == ENOTDIR) {
                *result = FileResult::failure(code);
                *why = QCoreApplication::translate("BatchJournal", "%1 is not a folder").arg(shown);
            } else {
                *result = FileResult::failure(code);
                *why = QCoreApplication::translate("BatchJournal", "%1 cannot be opened: %2")
                           .arg(shown, result->message());
            }
            return platform::Fd();
        }
        if (platform::sys::fstat(dir.get(), &st) != 0) {
            *result = FileResult::failure(errno);
            *why = QCoreApplication::translate("BatchJournal", "%1 cannot be opened: %2")
                       .arg(shown, result->message());
            return platform::Fd();
        }
        const Distrust wrong = distrust(st, path, true);
        if (wrong.code != 0) {
            *result = FileResult::failure(wrong.code);
            *why = wrong.why;
            return platform::Fd();
        }
        *result = FileResult();
        return dir;
    }

    // The journal's folder (or `folder`), as openTrusted opens it; a refusal is remembered and
    // told once.
    platform::Fd openDirectory(FileResult *result = nullptr, const QString *folder = nullptr)
    {
        FileResult opened;
        QString why;
        platform::Fd dir = openTrusted(folder ? *folder : directory, &opened, &why);
        if (!why.isEmpty() && why != refusal)
            qWarning("The batch journal is not used: %s.", qUtf8Printable(why));
        refusal = why;
        if (result)
            *result = opened;
        return dir;
    }

    void ignore(const QString &path, const QString &why)
    {
        const QString line = platform::displayName(path) + u": " + why;
        if (ignored.contains(line))
            return;
        qWarning("The batch journal %s is left alone: %s.",
                 qUtf8Printable(platform::displayName(path)), qUtf8Printable(why));
        ignored.append(line);
    }

    // Renames a damaged batch file aside under a name of its own, never over an earlier one.
    void setFileAside(int dirFd, const QByteArray &name)
    {
        QByteArray aside;
        if (!platform::setAsideDamaged(dirFd, name, &aside))
            return;
        const QString path = platform::joinPath(directory, platform::fromNativePath(aside));
        qWarning("The batch journal %s could not be read; it was kept as %s.",
                 qUtf8Printable(platform::joinPath(directory, platform::fromNativePath(name))),
                 qUtf8Printable(path));
        setAside.append(path);
    }

    // One batch file read back; nullopt when it is gone, not the user's own (and then left
    // alone), or damaged (and then set aside). `folder` is the path of `dirFd`.
    std::optional<JournalBatch> read(int dirFd, const QString &folder, const QByteArray &name,
                                     bool full)
    {
        const QString path = platform::joinPath(folder, platform::fromNativePath(name));
        // Never a link followed, and never a wait: a pipe in its place would block the open.
        const platform::Fd fd(platform::sys::openat(
            dirFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (!fd.valid() && errno == ENOENT)
            return std::nullopt;
        if (!fd.valid() && errno == ELOOP) {
            ignore(path, QCoreApplication::translate("BatchJournal", "it is a symbolic link"));
            return std::nullopt;
        }
        struct stat st = {};
        if (fd.valid() && platform::sys::fstat(fd.get(), &st) == 0) {
            if (const Distrust wrong = distrust(st, path, false); wrong.code != 0) {
                ignore(path, wrong.why);
                return std::nullopt;
            }
        }
        const bool running = fd.valid() && platform::sys::flock(fd.get(), LOCK_SH | LOCK_NB) != 0
            && errno == EWOULDBLOCK;
        std::optional<JournalBatch> batch;
        if (fd.valid()) {
            LineReader lines(fd.get());
            try {
                batch = parseBatch(lines, qint64(st.st_size), full);
            } catch (const std::bad_alloc &) {
                // A plan this program wrote, too large for the memory at hand now: no damage.
                ignore(
                    path,
                    QCoreApplication::translate("BatchJournal", "it is too large to be read now"));
                return std::nullopt;
            }
        }
        if (!batch) {
            // A running batch is being written right now; it is never taken for damaged.
            if (!running)
                setFileAside(dirFd, name);
            return std::nullopt;
        }
        batch->path = path;
        batch->sequence = sequenceOf(name).value_or(batch->sequence);
        if (running && batch->state == JournalBatch::State::Interrupted)
            batch->state = JournalBatch::State::Running;
        return batch;
    }

    void prune(int dirFd)
    {
        for (const bool damaged : {false, true}) {
            const auto files = listing(dirFd, damaged);
            for (qsizetype i = 0; i + kBatchesKept < files.size(); ++i) {
                const platform::Fd fd(
                    platform::sys::openat(dirFd, files[i].second.constData(),
                                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
                // A batch still running elsewhere stays until it has ended.
                if (fd.valid() && platform::sys::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
                    continue;
                platform::sys::unlinkat(dirFd, files[i].second.constData(), 0);
            }
        }
    }

    FileResult mark(const JournalBatch &batch, char kind)
    {
        platform::Fd fd(platform::sys::open(platform::nativePath(batch.path).constData(),
                                            O_RDWR | O_APPEND | O_NOFOLLOW | O_CLOEXEC));
        if (!fd.valid())
            return FileResult::failure(errno);
        if (platform::sys::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
            return FileResult::failure(errno == EWOULDBLOCK ? EBUSY : errno);
        // A line cut short by a kill goes first, so that the mark starts a line of its own.
        struct stat st = {};
        if (platform::sys::fstat(fd.get(), &st) != 0)
            return FileResult::failure(errno);
        const off_t tailFrom = std::max<off_t>(0, st.st_size - 65536);
        QByteArray tail(qsizetype(st.st_size - tailFrom), '\0');
        if (platform::sys::pread(fd.get(), tail.data(), size_t(tail.size()), tailFrom)
            != tail.size())
            return FileResult::failure(errno ? errno : EIO);
        const qsizetype keep = tail.lastIndexOf('\n') + 1;
        if (keep < tail.size() && keep > 0
            && platform::sys::ftruncate(fd.get(), tailFrom + keep) != 0)
            return FileResult::failure(errno);
        QByteArray line;
        line += kind;
        line += ' ';
        line += timeText(QDateTime::currentDateTimeUtc()).toLatin1();
        line += '\n';
        if (const FileResult written = platform::writeAll(fd.get(), line); !written)
            return written;
        if (platform::sys::fdatasync(fd.get()) != 0)
            return FileResult::failure(errno);
        if (fd.close() != 0)
            return FileResult::failure(errno);
        return {};
    }
};

BatchJournal::BatchJournal(QString directory)
    : d(std::make_unique<Private>())
{
    d->directory = std::move(directory);
}

BatchJournal::~BatchJournal()
{
    d->close();
}

QString BatchJournal::defaultDirectory()
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) {
        const QString home = platform::homeFolder();
        base = home.isEmpty() ? QStringLiteral("/") : home;
        base = platform::joinPath(base, QStringLiteral(".local/state"));
    }
    return platform::joinPath(base, QStringLiteral("varnoke"));
}

QString BatchJournal::directory() const
{
    return d->directory;
}

FileResult BatchJournal::trusted(QString *why) const
{
    FileResult result;
    QString reason;
    const platform::Fd dir = Private::openTrusted(d->directory, &result, &reason);
    if (why)
        *why = reason;
    return result.code() == ENOENT ? FileResult() : result;
}

QString BatchJournal::refusal() const
{
    return d->refusal;
}

FileResult BatchJournal::begin(const QList<JournalStep> &plan)
{
    return begin(plan.size(), [&plan](qsizetype i) {
        const JournalStep &step = plan[i];
        return JournalStepView{step.fromFolder, step.fromName, step.identity,
                               step.toFolder,   step.toName,   step.stamp};
    });
}

FileResult BatchJournal::begin(const QString &sourceFolder, const QStringList &names,
                               const QList<RenameOutcome> &planned, const QString &targetFolder)
{
    QList<FileStamp> stamps;
    FileResult trouble;
    const QList<FileIdentity> identities = identitiesIn(sourceFolder, names, &stamps, &trouble);
    if (!trouble)
        return trouble;
    return begin(sourceFolder, names, planned, targetFolder, identities, stamps);
}

FileResult BatchJournal::begin(const QString &sourceFolder, const QStringList &names,
                               const QList<RenameOutcome> &planned, const QString &targetFolder,
                               const QList<FileIdentity> &identities,
                               const QList<FileStamp> &stamps)
{
    if (identities.size() != names.size() || stamps.size() != names.size())
        return FileResult::failure(EINVAL);
    return begin(names.size(), [&](qsizetype i) {
        return plannedStep(sourceFolder, names, planned, identities, stamps, i, targetFolder);
    });
}

FileResult BatchJournal::begin(qsizetype count,
                               const std::function<JournalStepView(qsizetype)> &stepAt)
{
    if (isRecording())
        end();
    // The folder private to the user; its parents as the umask has them.
    const QByteArray directory = platform::nativePath(d->directory);
    if (!QDir().mkpath(QFileInfo(d->directory).absolutePath()))
        return FileResult::failure(errno ? errno : EACCES);
    if (platform::sys::mkdir(directory.constData(), 0700) != 0 && errno != EEXIST)
        return FileResult::failure(errno);
    // No batch is written where its journal would not be believed.
    FileResult opened;
    const platform::Fd dir = d->openDirectory(&opened);
    if (!dir.valid())
        return opened;

    quint64 sequence = 0;
    for (const bool damaged : {false, true}) {
        const auto files = d->listing(dir.get(), damaged);
        if (!files.isEmpty())
            sequence = std::max(sequence, files.back().first);
    }
    ++sequence;

    // The plan is written under a temporary name and published whole, so no reader ever sees a
    // plan in part; the lock held from the start tells readers the batch is running.
    const QByteArray temporary = kTemporaryPrefix.toByteArray() + QByteArray::number(sequence) + '.'
        + QByteArray::number(::getpid()) + kTemporarySuffix.toByteArray();
    platform::Fd file(platform::sys::openat(dir.get(), temporary.constData(),
                                            O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC,
                                            0600));
    if (!file.valid())
        return FileResult::failure(errno);
    const auto fail = [&](int code) {
        platform::sys::unlinkat(dir.get(), temporary.constData(), 0);
        d->forgetPlan();
        return FileResult::failure(code);
    };
    if (platform::sys::flock(file.get(), LOCK_EX) != 0)
        return fail(errno);

    // The steps' compact form stays for the records of the batch. The text is made a round of
    // steps at a time, a large round in parts side by side, and goes to the file in order.
    d->forgetPlan();
    d->plan.resize(size_t(count));
    QByteArray text;
    text += kHeader;
    text += "\nb ";
    appendNumber(text, sequence);
    text += ' ';
    text += timeText(QDateTime::currentDateTimeUtc()).toLatin1();
    text += ' ';
    appendNumber(text, quint64(count));
    // The process, so that what it leaves in a folder when it is killed is told as its own.
    text += ' ';
    appendNumber(text, quint64(::getpid()));
    text += '\n';
    // The folders first, numbered in the order the plan first names them: a batch has one or
    // two, so each step's are found among them by a look at the text's address.
    const auto numberOf = [folders = &d->planFolders](const QString &folder) {
        return quint32(std::find_if(folders->cbegin(), folders->cend(),
                                    [&folder](const QString &f) { return sameText(f, folder); })
                       - folders->cbegin());
    };
    for (qsizetype i = 0; i < count; ++i) {
        const JournalStepView step = stepAt(i);
        for (const QString *folder : {&step.fromFolder, &step.toFolder}) {
            if (numberOf(*folder) == quint32(d->planFolders.size()))
                d->folderNumber(*folder, text);
        }
    }

    constexpr qsizetype kRound = 16384; // about a megabyte of text
    const qsizetype parts = partsFor(std::min(count, kRound));
    std::vector<QByteArray> pieces(static_cast<size_t>(parts));
    std::vector<std::vector<std::pair<qsizetype, QString>>> named(static_cast<size_t>(parts));
    const auto makePart = [&](qsizetype part, qsizetype from, qsizetype to) {
        // Made apart from the others' and moved in when whole: texts side by side in one vector
        // would share a cache line at every append.
        QByteArray out;
        out.reserve((to - from) * 64);
        std::vector<std::pair<qsizetype, QString>> names;
        for (qsizetype i = from; i < to; ++i) {
            const JournalStepView step = stepAt(i);
            const quint32 fromFolder = numberOf(step.fromFolder);
            const quint32 toFolder = numberOf(step.toFolder);
            out += "p ";
            appendNumber(out, fromFolder);
            out += ' ';
            appendEscaped(out, platform::KernelName(step.fromName).view());
            out += ' ';
            appendNumber(out, step.identity.device);
            out += ' ';
            appendNumber(out, step.identity.inode);
            out += ' ';
            appendNumber(out, toFolder);
            out += ' ';
            appendEscaped(out, platform::KernelName(step.toName).view());
            if (step.stamp.taken()) {
                out += " t=";
                appendNumber(out, quint64(step.stamp.size));
                out += ':';
                appendNumber(out, quint64(step.stamp.modified));
                out += ':';
                appendNumber(out, quint64(step.stamp.born));
            }
            out += '\n';
            d->plan[size_t(i)] = {step.identity.device, step.identity.inode, fromFolder, toFolder,
                                  step.stamp.born != 0};
            if (!sameText(step.toName, step.fromName))
                names.emplace_back(i, step.toName);
        }
        pieces[size_t(part)] = std::move(out);
        named[size_t(part)] = std::move(names);
    };
    if (const FileResult written = platform::writeAll(file.get(), text); !written)
        return fail(written.code());
    for (qsizetype round = 0; round < count; round += kRound) {
        try {
            inParts(round, std::min(count, round + kRound), parts, makePart);
        } catch (const std::bad_alloc &) {
            return fail(ENOMEM);
        }
        // Each piece once: a part left out of a short last round holds nothing.
        for (QByteArray &piece : pieces) {
            if (const FileResult written = platform::writeAll(file.get(), piece); !written)
                return fail(written.code());
            piece = QByteArray();
        }
        // The planned names, where a step has one, null from the last one before up to it.
        for (std::vector<std::pair<qsizetype, QString>> &part : named) {
            for (const auto &[i, name] : part) {
                d->plannedNames.resize(i);
                d->plannedNames.append(name);
            }
            part.clear();
        }
    }
    pieces = {};
    text = QByteArray();
    if (platform::sys::fsync(file.get()) != 0)
        return fail(errno);
    // Another program may take the same number at the same moment: the next one is free then.
    for (int attempt = 0;; ++attempt) {
        const FileResult published
            = platform::renameWithoutReplacing(dir.get(), temporary.constData(), dir.get(),
                                               batchFileName(sequence).constData(), false);
        if (published)
            break;
        if (published.code() != EEXIST || attempt == 100)
            return fail(published.code());
        ++sequence;
    }
    if (platform::sys::fsync(dir.get()) != 0) {
        const int code = errno;
        platform::sys::unlinkat(dir.get(), batchFileName(sequence).constData(), 0);
        return fail(code);
    }
    // The sequence in the text is that of the first try; the file's name is what counts.
    d->lastBatch
        = platform::joinPath(d->directory, platform::fromNativePath(batchFileName(sequence)));
    d->file = std::move(file);
    d->buffer.clear();
    d->buffer.reserve(kFlushBytes + 4096);
    d->lastWrite = Clock::now();
    d->failed = false;
    d->prune(dir.get());
    return {};
}

void BatchJournal::stepDone(qsizetype index, const QString &toFolder, const QString &toName,
                            const QString &replacedName, const FileIdentity *newIdentity)
{
    if (!isRecording() || index < 0 || index >= qsizetype(d->plan.size()))
        return;
    const Private::Planned &step = d->plan[size_t(index)];
    const QString &fromFolder = d->planFolders.at(step.fromFolder);
    const QString &plannedFolder = d->planFolders.at(step.toFolder);
    QByteArray &out = d->buffer;
    const quint64 folder = d->folderNumber(toFolder, out);
    if (d->folderLooked.size() <= size_t(folder))
        d->folderLooked.resize(size_t(folder) + 1, false);
    const bool firstHere = !d->folderLooked[size_t(folder)];
    d->folderLooked[size_t(folder)] = true;

    // The file is looked at after its move where the plan does not tell it afterwards: a move
    // out of its folder may have copied it (to another file system, or across two mounts of
    // one: a bind mount refuses the rename with EXDEV, and both sides report the same device);
    // without a birth time, its change time is what tells it from a file that gets its inode
    // number later; and the first file renamed into a folder tells whether its file system
    // renumbers files on rename.
    std::optional<FileIdentity> identity;
    std::optional<MovedStamp> moved;
    bool renumbers = false;
    if (newIdentity || toFolder != fromFolder || !step.born || firstHere) {
        const std::optional<SeenFile> seen = seeFile(
            AT_FDCWD, platform::nativePath(platform::joinPath(toFolder, toName)).constData());
        const bool samePlace = toFolder == fromFolder;
        if (newIdentity) {
            identity = *newIdentity;
        } else if (!seen) {
            // Where it cannot be looked at, it is recorded as unknown (0:0), so that the undo
            // does not hold the file to the planned one.
            if (!samePlace)
                identity = FileIdentity{0, 0};
        } else if (seen->identity != FileIdentity{step.device, step.inode}) {
            // On one device another number is a file system that renumbers on rename, or a
            // copy between two mounts of it; the folder is told by name, size and time then,
            // which a copy keeps too.
            renumbers = firstHere && seen->identity.device == step.device;
            if (!samePlace)
                identity = seen->identity;
        }
        if (seen && (identity || !step.born))
            moved = MovedStamp{seen->stamp.born, seen->changed};
    }
    if (renumbers) {
        out += "n ";
        appendNumber(out, folder);
        out += '\n';
    }
    const QString *plannedName = d->plannedName(index);
    // A step planned under its old name is told in full, as is any other than its plan.
    if (toFolder == plannedFolder && plannedName && toName == *plannedName && replacedName.isEmpty()
        && !identity && !moved) {
        out += "s ";
        appendNumber(out, quint64(index));
        out += '\n';
    } else {
        out += "s ";
        appendNumber(out, quint64(index));
        out += ' ';
        appendNumber(out, folder);
        out += ' ';
        appendEscaped(out, platform::KernelName(toName).view());
        if (!replacedName.isEmpty()) {
            out += " r=";
            appendEscaped(out, platform::nativePath(replacedName));
        }
        if (identity) {
            out += " i=";
            appendNumber(out, identity->device);
            out += ':';
            appendNumber(out, identity->inode);
        }
        if (moved) {
            out += " a=";
            appendNumber(out, quint64(moved->born));
            out += ':';
            appendNumber(out, quint64(moved->changed));
        }
        out += '\n';
    }
    // A folder that renumbers its files is told at once: until it is known, the undo of a
    // killed batch could not find them there.
    if (renumbers || out.size() >= kFlushBytes || Clock::now() - d->lastWrite >= kFlushInterval)
        d->writeBuffer();
}

void BatchJournal::stepDone(qsizetype index, const RenameOutcome &outcome)
{
    if (outcome.renamed())
        stepDone(index, outcome.folder, outcome.newName, outcome.replaced);
}

void BatchJournal::end(bool cancelled)
{
    if (!isRecording())
        return;
    d->buffer += cancelled ? "e cancelled\n" : "e ended\n";
    d->close();
}

bool BatchJournal::isRecording() const
{
    return d->file.valid();
}

QString BatchJournal::lastBatch() const
{
    return d->lastBatch;
}

QList<JournalBatch> BatchJournal::batches()
{
    QList<JournalBatch> result;
    const platform::Fd dir = d->openDirectory();
    if (!dir.valid())
        return result;
    const auto files = d->listing(dir.get(), false);
    for (auto it = files.crbegin(); it != files.crend(); ++it) {
        if (std::optional<JournalBatch> batch = d->read(dir.get(), d->directory, it->second, false))
            result.append(std::move(*batch));
    }
    return result;
}

std::optional<JournalBatch> BatchJournal::newestToUndo()
{
    return newestToUndo(batches());
}

std::optional<JournalBatch> BatchJournal::newestToUndo(const QList<JournalBatch> &listed)
{
    for (const JournalBatch &batch : listed) {
        if (batch.undone || batch.state == JournalBatch::State::Running)
            continue;
        if (std::optional<JournalBatch> loaded = load(batch.path))
            return loaded;
    }
    return std::nullopt;
}

std::optional<JournalBatch> BatchJournal::interruptedBatch()
{
    return interruptedBatch(batches());
}

std::optional<JournalBatch> BatchJournal::interruptedBatch(const QList<JournalBatch> &listed)
{
    for (const JournalBatch &batch : listed) {
        if (!batch.interrupted() || batch.undone || batch.kept)
            continue;
        if (std::optional<JournalBatch> loaded = load(batch.path))
            return loaded;
    }
    return std::nullopt;
}

std::optional<JournalBatch> BatchJournal::load(const QString &path)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    const platform::Fd dir = d->openDirectory(nullptr, &folder);
    if (!dir.valid())
        return std::nullopt;
    std::optional<JournalBatch> batch
        = d->read(dir.get(), folder, platform::nativePath(info.fileName()), true);
    if (batch)
        batch->path = path;
    return batch;
}

FileResult BatchJournal::markUndone(const JournalBatch &batch)
{
    return d->mark(batch, 'u');
}

FileResult BatchJournal::markKept(const JournalBatch &batch)
{
    return d->mark(batch, 'k');
}

QStringList BatchJournal::setAside() const
{
    return d->setAside;
}

QStringList BatchJournal::ignored() const
{
    return d->ignored;
}
