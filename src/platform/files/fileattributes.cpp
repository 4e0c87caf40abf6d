#include "platform/files/fileattributes.h"

#include "platform/files/filetimes.h"
#include "platform/files/lasterror.h"
#include "platform/files/pathname.h"
#include "platform/files/syscalls.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace platform {

namespace {

// Hidden and system live in this extended attribute as a hex text ("0x2"), the form that Linux
// file servers and Windows compatibility layers already read and write. Only those two bits are
// taken from it: read-only comes from the mode, and directory and archive from the file type.
constexpr char dosAttribName[] = "user.DOSATTRIB";
constexpr quint32 xattrBits = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

// What the extended attribute holds: absent, the raw bytes, and the bits parsed from them.
struct DosAttrib
{
    bool present = false; // a value in the "0x..." form was found
    QByteArray raw; // the stored bytes, whatever their form, for a restore
    bool stored = false; // any value was stored (even one in another form)
    quint32 bits = 0;
};

// Reads the attribute without following a link. Errors other than "no such attribute" (a file
// system without extended attributes, a symlink) read as "absent", which is what they mean for
// the attribute word.
DosAttrib readDosAttrib(const QByteArray &path)
{
    DosAttrib result;
    char buffer[256];
    const ssize_t length = sys::lgetxattr(path.constData(), dosAttribName, buffer, sizeof buffer);
    if (length < 0)
        return result;
    result.stored = true;
    result.raw = QByteArray(buffer, int(length));
    // Some writers keep a binary record behind the NUL-terminated hex text; read up to the NUL.
    const QByteArray text = QByteArray(buffer, int(length)).split('\0').value(0);
    if (text.size() > 2 && (text.startsWith("0x") || text.startsWith("0X"))) {
        bool ok = false;
        const quint32 value = text.mid(2).toUInt(&ok, 16);
        if (ok) {
            result.present = true;
            result.bits = value & xattrBits;
        }
    }
    return result;
}

QString nameOf(const QString &path)
{
    QString name = path;
    while (name.size() > 1 && name.endsWith(QLatin1Char('/')))
        name.chop(1);
    return name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
}

bool startsWithDot(const QString &name)
{
    return name.startsWith(QLatin1Char('.')) && name != QLatin1String(".")
        && name != QLatin1String("..");
}

bool statEntry(const QByteArray &path, struct statx *st)
{
    if (path.isEmpty()) {
        errno = ENOENT;
        return false;
    }
    return sys::statx(AT_FDCWD, path.constData(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
                      STATX_BASIC_STATS | STATX_BTIME, st)
        == 0;
}

// The entry as a lookup reports it: a symbolic link counts as what it points to, so it takes
// over the type and size of its target (a link to a folder is a folder); its own permission
// bits, times and attributes stay, since those are what the setters change. A link that leads
// nowhere reads as the link itself.
bool statListedEntry(const QByteArray &path, struct statx *st)
{
    if (!statEntry(path, st))
        return false;
    struct statx target;
    if (S_ISLNK(st->stx_mode)
        && sys::statx(AT_FDCWD, path.constData(), AT_NO_AUTOMOUNT, STATX_BASIC_STATS, &target)
            == 0) {
        st->stx_mode = quint16((target.stx_mode & S_IFMT) | (st->stx_mode & ~S_IFMT));
        st->stx_size = target.stx_size;
        st->stx_blocks = target.stx_blocks;
    }
    return true;
}

quint32 attributeWord(mode_t mode, const DosAttrib &dos, const QString &name)
{
    quint32 word = S_ISDIR(mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    if ((mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        word |= FILE_ATTRIBUTE_READONLY;
    if (dos.present)
        word |= dos.bits;
    else if (startsWithDot(name))
        word |= FILE_ATTRIBUTE_HIDDEN;
    if (word == 0)
        word = FILE_ATTRIBUTE_NORMAL;
    return word;
}

bool writeDosAttrib(const QByteArray &path, const QByteArray &value)
{
    return sys::lsetxattr(path.constData(), dosAttribName, value.constData(), size_t(value.size()),
                          0)
        == 0;
}

bool removeDosAttrib(const QByteArray &path)
{
    return sys::lremovexattr(path.constData(), dosAttribName) == 0 || errno == ENODATA;
}

} // namespace

std::optional<FindData> readFindData(const QString &path, const QString &storedName)
{
    const QByteArray native = nativePath(path);
    struct statx st;
    if (!statListedEntry(native, &st))
        return std::nullopt;

    const QString name = storedName.isEmpty() ? nameOf(path) : storedName;
    FindData data;
    data.dwFileAttributes = attributeWord(st.stx_mode, readDosAttrib(native), name);
    // A folder has no size of its own to report; its st_size is a file system detail.
    const quint64 size = S_ISDIR(st.stx_mode) ? 0 : st.stx_size;
    data.nFileSizeHigh = quint32(size >> 32);
    data.nFileSizeLow = quint32(size & 0xFFFFFFFFu);
    data.ftLastWriteTime = fileTimeFromTimespec(st.stx_mtime.tv_sec, st.stx_mtime.tv_nsec);
    data.ftLastAccessTime = fileTimeFromTimespec(st.stx_atime.tv_sec, st.stx_atime.tv_nsec);
    data.ftCreationTime = (st.stx_mask & STATX_BTIME)
        ? fileTimeFromTimespec(st.stx_btime.tv_sec, st.stx_btime.tv_nsec)
        : data.ftLastWriteTime;
    data.cFileName = name;
    return data;
}

std::optional<quint32> storedHiddenAndSystemBits(const QByteArray &native)
{
    const DosAttrib dos = readDosAttrib(native);
    if (!dos.present)
        return std::nullopt;
    return dos.bits & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
}

quint32 hiddenByName(const QString &name)
{
    return startsWithDot(name) ? FILE_ATTRIBUTE_HIDDEN : 0;
}

quint32 hiddenAndSystemBits(const QByteArray &native, const QString &name)
{
    const DosAttrib dos = readDosAttrib(native);
    if (dos.present)
        return dos.bits;
    return startsWithDot(name) ? FILE_ATTRIBUTE_HIDDEN : 0;
}

quint32 GetFileAttributesA(const QString &path)
{
    const std::optional<FindData> data = readFindData(path, QString());
    if (!data) {
        SetLastError(errno);
        return INVALID_FILE_ATTRIBUTES;
    }
    SetLastError(0);
    return data->dwFileAttributes;
}

bool SetFileAttributesA(const QString &path, quint32 attributes)
{
    const QByteArray native = nativePath(path);
    struct statx st;
    if (!statEntry(native, &st)) {
        SetLastError(errno);
        return false;
    }
    const mode_t oldMode = st.stx_mode & 07777;
    const bool isDir = S_ISDIR(st.stx_mode);
    const bool readOnly = (oldMode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;

    // Folders ignore read-only, as they do on Windows (there it only marks a customised folder).
    mode_t newMode = oldMode;
    if (!isDir) {
        if (attributes & FILE_ATTRIBUTE_READONLY)
            newMode = oldMode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH);
        else if (readOnly)
            newMode = oldMode | S_IWUSR;
    }

    // The attribute is written only when the answer would otherwise differ, so that a plain file
    // keeps no attribute at all; a dot file shown again needs an explicit "0x0".
    const DosAttrib old = readDosAttrib(native);
    const bool dotHidden = startsWithDot(nameOf(path));
    const quint32 wanted = attributes & xattrBits;
    const quint32 current = old.present ? old.bits : (dotHidden ? FILE_ATTRIBUTE_HIDDEN : 0);
    const quint32 byName = dotHidden ? FILE_ATTRIBUTE_HIDDEN : 0;
    const bool changeXattr = wanted != current;
    // A link's own mode cannot change (chmod would reach its target), so the call fails for it.
    const int chmodFlags = S_ISLNK(st.stx_mode) ? AT_SYMLINK_NOFOLLOW : 0;
    auto chmodTo = [&](mode_t mode) {
        return sys::fchmodat(AT_FDCWD, native.constData(), mode, chmodFlags) == 0;
    };
    mode_t modeNow = oldMode;
    if (changeXattr) {
        auto change = [&] {
            return wanted == byName ? removeDosAttrib(native)
                                    : writeDosAttrib(native, "0x" + QByteArray::number(wanted, 16));
        };
        bool ok = change();
        // User attributes need write permission on the entry itself, which a read-only file
        // lacks; its owner lends it the write bit for the change.
        if (!ok && errno == EACCES && !(oldMode & S_IWUSR) && chmodTo(oldMode | S_IWUSR)) {
            modeNow = oldMode | S_IWUSR;
            ok = change();
        }
        if (!ok) {
            const int error = errno;
            if (modeNow != oldMode)
                chmodTo(oldMode);
            SetLastError(error);
            return false;
        }
    }

    if (newMode != modeNow && !chmodTo(newMode)) {
        const int error = errno;
        if (changeXattr) {
            // Put the attribute back as it was, so the call changes nothing.
            if (old.stored)
                writeDosAttrib(native, old.raw);
            else
                removeDosAttrib(native);
        }
        if (modeNow != oldMode)
            chmodTo(oldMode);
        SetLastError(error);
        return false;
    }
    SetLastError(0);
    return true;
}

quint32 GetCompressedFileSizeA(const QString &path, quint32 *high)
{
    struct statx st;
    if (!statListedEntry(nativePath(path), &st)) {
        SetLastError(errno);
        if (high)
            *high = 0;
        return INVALID_FILE_SIZE;
    }
    // Ordinary files report their logical size; only a sparse file reports the smaller
    // allocation (a 5-byte file occupies a 4096-byte block, which is not its size on disk).
    quint64 size = st.stx_size;
    const quint64 allocated = quint64(st.stx_blocks) * 512;
    if (allocated < size)
        size = allocated;
    if (high)
        *high = quint32(size >> 32);
    SetLastError(0);
    return quint32(size & 0xFFFFFFFFu);
}

bool SetFileTime(const QString &path, const std::optional<FileTime> &creation,
                 const std::optional<FileTime> &lastAccess,
                 const std::optional<FileTime> &lastWrite)
{
    const quint32 attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false; // GetLastError already holds the reason
    // Windows opens the file for writing to change its times, which a read-only file refuses.
    // The mode bits cannot be trusted to refuse it here (root ignores them), so the attribute
    // decides.
    if (attributes & FILE_ATTRIBUTE_READONLY) {
        SetLastError(EACCES);
        return false;
    }
    // No file system call sets a birth time; refuse before anything changes.
    if (creation) {
        SetLastError(EOPNOTSUPP);
        return false;
    }
    if (!lastAccess && !lastWrite) {
        SetLastError(0);
        return true;
    }
    timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1] = times[0];
    if (lastAccess)
        times[0] = timespecFromFileTime(*lastAccess);
    if (lastWrite)
        times[1] = timespecFromFileTime(*lastWrite);
    // The link itself, as every lookup reports the link itself.
    if (sys::utimensat(AT_FDCWD, nativePath(path).constData(), times, AT_SYMLINK_NOFOLLOW) != 0) {
        SetLastError(errno);
        return false;
    }
    SetLastError(0);
    return true;
}

} // namespace platform
