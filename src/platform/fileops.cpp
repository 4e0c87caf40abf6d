#include "platform/fileops.h"

#include "platform/directoryindex.h"
#include "platform/pathname.h"

#include <QFile>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace platform {

namespace {

thread_local int t_lastError = 0;

bool fail(int error)
{
    t_lastError = error;
    return false;
}

bool succeed()
{
    t_lastError = 0;
    return true;
}

// Closes a descriptor when it goes out of scope.
class Fd
{
public:
    explicit Fd(int fd = -1)
        : m_fd(fd)
    { }
    ~Fd() { reset(); }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

QByteArray native(const QString &path)
{
    return nativePath(path);
}

QString join(const QString &folder, const QString &name)
{
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

bool lstatPath(const QString &path, struct stat *st)
{
    return ::lstat(native(path).constData(), st) == 0;
}

bool sameInode(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// An absolute path split into its folder (without a trailing "/", or "/") and its last name.
// A path that ends in "/" names no entry, and "." and ".." name none of their own.
struct Split
{
    QString folder;
    QString name;
};

std::optional<Split> splitPath(const QString &path)
{
    if (!path.startsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('/')))
        return std::nullopt;
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    Split split{path.left(slash), path.mid(slash + 1)};
    if (split.name == QLatin1String(".") || split.name == QLatin1String(".."))
        return std::nullopt;
    const QStringList parts = split.folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    split.folder = QLatin1Char('/') + parts.join(QLatin1Char('/'));
    return split;
}

// The stored spelling of a folder: every component is looked up case-insensitively when the
// exact spelling is not there, as the program's other lookups do.
std::optional<QString> resolveFolder(const QString &folder)
{
    struct stat st;
    if (::stat(native(folder).constData(), &st) == 0)
        return S_ISDIR(st.st_mode) ? std::optional<QString>(folder) : std::nullopt;
    QString current = QStringLiteral("/");
    const QStringList parts = folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        QString next = join(current, part);
        if (::lstat(native(next).constData(), &st) != 0) {
            const std::optional<QString> stored = DirectoryIndex::instance().find(current, part);
            if (!stored)
                return std::nullopt;
            next = join(current, *stored);
        }
        current = next;
    }
    if (::stat(native(current).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    return current;
}

// The entry an existing path names, in its stored spelling, with its status (not followed).
struct Entry
{
    QString folder;
    QString name;
    QString path;
    struct stat st;
};

std::optional<Entry> resolveEntry(const QString &path)
{
    const std::optional<Split> split = splitPath(path);
    if (!split)
        return std::nullopt;
    const std::optional<QString> folder = resolveFolder(split->folder);
    if (!folder)
        return std::nullopt;
    Entry entry{*folder, split->name, join(*folder, split->name), {}};
    if (lstatPath(entry.path, &entry.st))
        return entry;
    const std::optional<QString> stored = DirectoryIndex::instance().find(*folder, split->name);
    if (!stored)
        return std::nullopt;
    entry.name = *stored;
    entry.path = join(*folder, *stored);
    // The index is only a guide: the entry must be there now.
    if (!lstatPath(entry.path, &entry.st))
        return std::nullopt;
    return entry;
}

bool isTransientCopyError(int error)
{
    return error == EXDEV || error == ENOSYS || error == EINVAL || error == EOPNOTSUPP
        || error == EBADF || error == EPERM;
}

bool copyData(int in, int out)
{
    // The kernel copies without a round trip through user space where it can; it refuses some
    // pairs of file systems, and from there on plain reads and writes carry on at the offsets
    // the descriptors have reached.
    bool kernelCopy = true;
    while (kernelCopy) {
        const ssize_t copied = ::copy_file_range(in, nullptr, out, nullptr, size_t(1) << 30, 0);
        if (copied == 0)
            return true;
        if (copied < 0) {
            if (errno == EINTR)
                continue;
            if (!isTransientCopyError(errno))
                return false;
            kernelCopy = false;
        }
    }
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got == 0)
            return true;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out, buffer + done, size_t(got - done));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            done += put;
        }
    }
}

// Copies the user.* extended attributes (hidden and system travel in one of them). A target
// file system without extended attributes keeps none; any other refusal fails the copy.
bool copyUserXattrs(int in, int out)
{
    const ssize_t length = ::flistxattr(in, nullptr, 0);
    if (length <= 0)
        return length == 0 || errno == ENOTSUP;
    QByteArray names(int(length), '\0');
    const ssize_t got = ::flistxattr(in, names.data(), size_t(names.size()));
    if (got < 0)
        return false;
    names.truncate(int(got));
    for (const QByteArray &name : names.split('\0')) {
        if (!name.startsWith("user."))
            continue;
        const ssize_t size = ::fgetxattr(in, name.constData(), nullptr, 0);
        if (size < 0)
            continue; // gone in the meantime
        QByteArray value(int(size), '\0');
        const ssize_t read = ::fgetxattr(in, name.constData(), value.data(), size_t(value.size()));
        if (read < 0)
            continue;
        if (::fsetxattr(out, name.constData(), value.constData(), size_t(read), 0) != 0) {
            if (errno == ENOTSUP)
                return true;
            return false;
        }
    }
    return true;
}

// A file moved to another file system: a complete, synced copy appears under the new name in
// one step (or not at all), and only then does the source go. Until the copy is published the
// source is never touched, and whatever was written is removed.
bool moveAcrossFileSystems(const Entry &source, const QString &dstFolder, const QString &dstName)
{
    if (!S_ISREG(source.st.st_mode))
        return fail(EXDEV); // folders and special files stay on their file system

    Fd in(::open(native(source.path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!in.valid())
        return fail(errno);
    struct stat st;
    if (::fstat(in.get(), &st) != 0)
        return fail(errno);
    if (!sameInode(st, source.st))
        return fail(EAGAIN); // replaced since it was looked up

    Fd dir(::open(native(dstFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid())
        return fail(errno);

    // An unnamed file in the target folder vanishes by itself if anything below fails or the
    // process dies; a hidden, unique name is the fallback where the file system has none.
    const QByteArray target = native(dstName);
    QByteArray tempName;
    Fd out(::openat(dir.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (!out.valid()) {
        for (int attempt = 0; attempt < 100 && !out.valid(); ++attempt) {
            tempName = ".varnoke-move-" + QByteArray::number(qint64(::getpid())) + '-'
                + QByteArray::number(attempt) + ".tmp";
            out.reset(::openat(dir.get(), tempName.constData(),
                               O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
            if (!out.valid() && errno != EEXIST)
                break;
        }
        if (!out.valid())
            return fail(errno);
    }
    auto abandon = [&](int error) {
        out.reset();
        if (!tempName.isEmpty())
            ::unlinkat(dir.get(), tempName.constData(), 0);
        return fail(error);
    };

    if (!copyData(in.get(), out.get()))
        return abandon(errno);
    // Attributes while the copy is still writable: user attributes need write permission on
    // the file, which a read-only mode would take away. Ownership before the mode, as changing
    // it may clear set-id bits; only a privileged process may give a file away, otherwise the
    // mover stays the owner.
    if (!copyUserXattrs(in.get(), out.get()))
        return abandon(errno);
    [[maybe_unused]] const int owned = ::fchown(out.get(), st.st_uid, st.st_gid);
    if (::fchmod(out.get(), st.st_mode & 07777) != 0)
        return abandon(errno);
    const timespec times[2] = {st.st_atim, st.st_mtim};
    if (::futimens(out.get(), times) != 0)
        return abandon(errno);
    if (::fsync(out.get()) != 0)
        return abandon(errno);

    // Publishing never replaces: a name taken in the meantime makes the move fail.
    if (tempName.isEmpty()) {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(out.get());
        if (::linkat(AT_FDCWD, self.constData(), dir.get(), target.constData(), AT_SYMLINK_FOLLOW)
            != 0) {
            const int error = errno;
            // Without /proc the descriptor can still be linked by a privileged process.
            if (error != ENOENT
                || ::linkat(out.get(), "", dir.get(), target.constData(), AT_EMPTY_PATH) != 0)
                return abandon(error == ENOENT ? errno : error);
        }
    } else if (::renameat2(dir.get(), tempName.constData(), dir.get(), target.constData(),
                           RENAME_NOREPLACE)
               != 0) {
        if (errno != EINVAL
            || ::linkat(dir.get(), tempName.constData(), dir.get(), target.constData(), 0) != 0)
            return abandon(errno);
        ::unlinkat(dir.get(), tempName.constData(), 0);
    }
    out.reset();
    tempName.clear();
    ::fsync(dir.get()); // some file systems refuse to sync a folder; the copy is already safe

    // The copy is complete and named. A source that cannot be removed now stays as a second
    // copy, and the move still counts as done.
    if (::unlink(native(source.path).constData()) == 0)
        DirectoryIndex::instance().noteRemoved(source.folder, source.name);
    DirectoryIndex::instance().noteAdded(dstFolder, dstName);
    return succeed();
}

// Changes the letter case of a name on a file system that ignores case, in two no-replace
// steps through a hidden name; if the second step fails, the first is undone.
bool respell(const Entry &source, const QString &newName)
{
    Fd dir(::open(native(source.folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid())
        return fail(errno);
    const QByteArray from = native(source.name);
    const QByteArray to = native(newName);
    QByteArray temp;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = ".varnoke-rename-" + QByteArray::number(qint64(::getpid())) + '-'
            + QByteArray::number(attempt);
        if (::renameat2(dir.get(), from.constData(), dir.get(), temp.constData(), RENAME_NOREPLACE)
            == 0)
            break;
        if (errno != EEXIST)
            return fail(errno);
        temp.clear();
    }
    if (temp.isEmpty())
        return fail(EEXIST);
    if (::renameat2(dir.get(), temp.constData(), dir.get(), to.constData(), RENAME_NOREPLACE)
        != 0) {
        const int error = errno;
        ::renameat2(dir.get(), temp.constData(), dir.get(), from.constData(), RENAME_NOREPLACE);
        return fail(error);
    }
    DirectoryIndex::instance().noteRemoved(source.folder, source.name);
    DirectoryIndex::instance().noteAdded(source.folder, newName);
    return succeed();
}

// A path on its way to the kernel, without a heap copy for the usual ASCII text.
class NativeText
{
public:
    explicit NativeText(QStringView text)
    {
        if (text.size() < qsizetype(sizeof m_buffer)) {
            qsizetype i = 0;
            for (; i < text.size(); ++i) {
                const char16_t u = text[i].unicode();
                if (u == 0 || u >= 0x80)
                    break;
                m_buffer[i] = char(u);
            }
            if (i == text.size()) {
                m_buffer[i] = '\0';
                m_data = m_buffer;
                return;
            }
        }
        m_heap = nativePath(text);
        m_data = m_heap.constData();
    }
    NativeText(const NativeText &) = delete;
    NativeText &operator=(const NativeText &) = delete;
    const char *get() const { return m_data; }

private:
    char m_buffer[kMaxPathBytes];
    QByteArray m_heap;
    const char *m_data = nullptr;
};

bool sameText(QStringView a, QStringView b)
{
    return a.size() == b.size()
        && (a.data() == b.data()
            || std::memcmp(a.data(), b.data(), size_t(a.size()) * sizeof(QChar)) == 0);
}

// A path cut at its last separator, without copies, where there is nothing to normalize: the
// folder as written (the root "/" included) and the last name. nullopt otherwise.
struct PlainSplit
{
    QStringView folder;
    QStringView name;
};

bool isDotName(QStringView name)
{
    return (name.size() == 1 && name[0] == u'.')
        || (name.size() == 2 && name[0] == u'.' && name[1] == u'.');
}

std::optional<PlainSplit> splitPlain(const QString &path)
{
    const QChar *text = path.constData();
    const qsizetype size = path.size();
    if (size < 2 || text[0] != u'/' || text[size - 1] == u'/')
        return std::nullopt;
    qsizetype slash = size - 1;
    while (text[slash] != u'/')
        --slash;
    PlainSplit split{slash == 0 ? QStringView(u"/") : QStringView(text, slash),
                     QStringView(text + slash + 1, size - slash - 1)};
    if (isDotName(split.name))
        return std::nullopt;
    // The folder must hold no run of separators. A batch hands in the same folder for every
    // file, so the last one found clean is remembered.
    static QString clean; // never shared, so its buffer is reused
    if (slash > 0 && !sameText(clean, split.folder)) {
        for (qsizetype i = 1; i <= slash; ++i) {
            if (text[i] == u'/' && text[i - 1] == u'/')
                return std::nullopt;
        }
        clean.resize(slash);
        std::copy(text, text + slash, clean.data());
    }
    return split;
}

// The move as one no-replace rename, when the folders' indexes decide it alone: the
// destination's folder is there in this spelling and holds no spelling of the new name, and the
// source is listed under the name given (or its folder has no index). Where a folder is held,
// the rename goes through its descriptor, so it acts in the folder the index describes.
// Everything else, a failed rename included, is left to the full way: a refused rename leaves
// no trace, so it can be tried again there.
std::optional<bool> moveDirectly(const QString &existing, const QString &newName)
{
    const std::optional<PlainSplit> source = splitPlain(existing);
    const std::optional<PlainSplit> dst = splitPlain(newName);
    if (!source || !dst)
        return std::nullopt;
    DirectoryIndex &index = DirectoryIndex::instance();
    const DirectoryIndex::Probe to = index.probe(dst->folder, dst->name);
    if (!to.indexed || to.taken)
        return std::nullopt;
    const DirectoryIndex::Probe from = index.probe(source->folder, source->name, false);
    if (from.indexed && !from.exact)
        return std::nullopt;
    const NativeText fromName(from.descriptor >= 0 ? source->name : QStringView(existing));
    const NativeText toName(to.descriptor >= 0 ? dst->name : QStringView(newName));
    if (::renameat2(from.descriptor >= 0 ? from.descriptor : AT_FDCWD, fromName.get(),
                    to.descriptor >= 0 ? to.descriptor : AT_FDCWD, toName.get(), RENAME_NOREPLACE)
        != 0)
        return std::nullopt;
    if (sameText(source->folder, dst->folder)) {
        index.noteRenamed(dst->folder, source->name, dst->name);
    } else {
        index.noteRemoved(source->folder, source->name);
        index.noteAdded(dst->folder, dst->name);
    }
    return succeed();
}

// The move with every name resolved on disk: the folders and the source in any spelling, the
// case variants of the new name told apart from the source itself, and the fallbacks of file
// systems that take no flags or lie elsewhere.
bool moveResolving(const QString &existing, const QString &newName)
{
    const std::optional<Entry> source = resolveEntry(existing);
    if (!source)
        return fail(ENOENT);
    const std::optional<Split> dst = splitPath(newName);
    if (!dst)
        return fail(EINVAL);
    const std::optional<QString> dstFolder = resolveFolder(dst->folder);
    if (!dstFolder)
        return fail(ENOENT); // no folder is created for the destination
    const QString dstPath = join(*dstFolder, dst->name);

    // Any spelling of the new name counts as taken, except the source's own entry, so that a
    // file can change the case of its own name.
    const QStringList variants = DirectoryIndex::instance().variants(*dstFolder, dst->name);
    QStringList candidates = variants;
    if (!candidates.contains(dst->name))
        candidates << dst->name;
    for (const QString &variant : std::as_const(candidates)) {
        struct stat st;
        if (lstatPath(join(*dstFolder, variant), &st) && !sameInode(st, source->st))
            return fail(EEXIST);
    }

    const QByteArray from = native(source->path);
    const QByteArray to = native(dstPath);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) != 0) {
        const int error = errno;
        struct stat dstSt;
        const bool dstTaken = ::lstat(to.constData(), &dstSt) == 0;
        if (error == EEXIST && dstTaken && sameInode(dstSt, source->st)) {
            struct stat a, b;
            const bool sameFolder = ::stat(native(source->folder).constData(), &a) == 0
                && ::stat(native(*dstFolder).constData(), &b) == 0 && sameInode(a, b);
            if (sameFolder && dst->name == source->name)
                return succeed(); // the entry already has this name
            // A case-insensitive file system finds the source under the new spelling, which
            // no listing holds. The kernel treats a rename onto the same file as done, so the
            // new spelling is reached through a free name, never replacing anything.
            if (sameFolder && !variants.contains(dst->name))
                return respell(*source, dst->name);
            return fail(EEXIST);
        }
        if (error == EXDEV)
            return moveAcrossFileSystems(*source, *dstFolder, dst->name);
        // Network file systems take no flags and answer EINVAL; a file then moves by a link,
        // which fails rather than replaces when the name is taken.
        if (error == EINVAL && !dstTaken && !S_ISDIR(source->st.st_mode)) {
            if (::link(from.constData(), to.constData()) != 0)
                return fail(errno);
            if (::unlink(from.constData()) != 0) {
                const int unlinkError = errno;
                ::unlink(to.constData());
                return fail(unlinkError);
            }
        } else {
            return fail(error);
        }
    }
    DirectoryIndex::instance().noteRemoved(source->folder, source->name);
    DirectoryIndex::instance().noteAdded(*dstFolder, dst->name);
    return succeed();
}

} // namespace

int GetLastError()
{
    return t_lastError;
}

void SetLastError(int error)
{
    t_lastError = error;
}

bool MoveFileA(const QString &existing, const QString &newName)
{
    // One check of each folder serves the whole move.
    DirectoryIndex::Operation operation;
    if (const std::optional<bool> moved = moveDirectly(existing, newName))
        return *moved;
    return moveResolving(existing, newName);
}

bool DeleteFileA(const QString &path)
{
    DirectoryIndex::Operation operation;
    const std::optional<Entry> entry = resolveEntry(path);
    if (!entry)
        return fail(ENOENT);
    if (S_ISDIR(entry->st.st_mode))
        return fail(EISDIR);
    // unlink looks only at the folder's permissions (and root at none): a read-only file is
    // refused here, as the attribute promises.
    if ((entry->st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return fail(EACCES);
    if (::unlink(native(entry->path).constData()) != 0)
        return fail(errno);
    DirectoryIndex::instance().noteRemoved(entry->folder, entry->name);
    return succeed();
}

} // namespace platform
