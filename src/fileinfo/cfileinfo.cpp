#include "fileinfo/cfileinfo.h"

#include "platform/files/casefold.h"
#include "platform/files/fileattributes.h"
#include "platform/files/filetimes.h"
#include "platform/files/findfile.h"
#include "platform/files/pathname.h"
#include "platform/runtime/format.h"
#include "platform/runtime/oledate.h"
#include "platform/runtime/vberror.h"
#include "platform/shell/shellinfo.h"

#include <QCoreApplication>

#include <optional>

using namespace platform;

namespace {

constexpr int kSelectCreation = 0;
constexpr int kSelectLastAccess = 1;
constexpr int kSelectLastWrite = 2;

const QChar kSeparator = QLatin1Char('/');

double FileTimeToDate(const FileTime &time, bool toLocal)
{
    const SystemTime st = FileTimeToSystemTime(toLocal ? FileTimeToLocalFileTime(time) : time);
    // Milliseconds are dropped: the object shows whole seconds. A time beyond what a date can
    // hold (the kernel allows years past 9999) reads as no date rather than failing the pass.
    try {
        return oleDateFromDateTime(QDate(st.wYear, st.wMonth, st.wDay),
                                   QTime(st.wHour, st.wMinute, st.wSecond));
    } catch (const VbError &) {
        return 0;
    }
}

std::optional<FileTime> DateToFileTime(double date, bool fromLocal)
{
    SystemTime st;
    st.wYear = quint16(Year(date));
    st.wMonth = quint16(Month(date));
    st.wDay = quint16(Day(date));
    st.wHour = quint16(Hour(date));
    st.wMinute = quint16(Minute(date));
    st.wSecond = quint16(Second(date));
    st.wDayOfWeek = quint16(Weekday(date) - 1);
    st.wMilliseconds = 0;
    const std::optional<FileTime> time = SystemTimeToFileTime(st);
    if (!time || !fromLocal)
        return time;
    return LocalFileTimeToFileTime(*time);
}

// The folder `s` with every component in its stored spelling, or an empty text when some
// component cannot be looked up as a folder.
QString ResolveDirectoryPath(QString s)
{
    if (s.endsWith(kSeparator)) {
        if (s.size() == 1)
            return s; // the root
        s.chop(1);
    }
    const qsizetype i = s.lastIndexOf(kSeparator);
    if (i < 0)
        return QString();
    QString prefix;
    if (i == 0) {
        prefix = kSeparator;
    } else {
        prefix = ResolveDirectoryPath(s.left(i));
        if (prefix.isEmpty())
            return QString();
        prefix += kSeparator;
    }
    const std::optional<FindData> entry = FindFirstFileA(s);
    if (!entry || !(entry->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return QString();
    return prefix + entry->cFileName;
}

} // namespace

CFileInfo::~CFileInfo()
{
    if (m_hIcon != 0)
        DestroyIcon(m_hIcon);
}

void CFileInfo::setFullPathName(const QString &NewVal)
{
    // A text the normalization rejects (empty, or longer than the platform allows) changes
    // nothing.
    const std::optional<QString> full = GetFullPathNameA(NewVal);
    if (!full)
        return;
    m_FullPathName = *full;
    Refresh();
}

void CFileInfo::Refresh()
{
    const std::optional<FindData> found = FindFirstFileA(m_FullPathName);
    if (!found) {
        m_FileExists = false;
        return;
    }

    m_Attributes = qint32(found->dwFileAttributes);
    m_FileSizeHigh = qint32(found->nFileSizeHigh);
    m_FileSize = qint32(found->nFileSizeLow);
    m_FileExists = true;
    m_PathExists = true;

    m_CreationTime = FileTimeToDate(found->ftCreationTime, true);
    m_LastAccessTime = FileTimeToDate(found->ftLastAccessTime, true);
    m_ModifyTime = FileTimeToDate(found->ftLastWriteTime, true);

    m_FileName = found->cFileName;

    const qsizetype slash = m_FullPathName.lastIndexOf(kSeparator);
    if (slash >= 0) {
        const QString given = m_FullPathName.left(slash + 1);
        QString resolved = ResolveDirectoryPath(given);
        // A folder that cannot be looked up (no right to list its parent, say) keeps the
        // caller's spelling, so the full path still names the entry that was found.
        if (resolved.isEmpty())
            resolved = given;
        if (!resolved.endsWith(kSeparator))
            resolved += kSeparator;
        m_FilePath = resolved;
    }
    m_FullPathName = m_FilePath + m_FileName;

    const qsizetype dot = m_FileName.lastIndexOf(QLatin1Char('.'));
    m_FileExtension = dot >= 0 ? m_FileName.mid(dot + 1) : QString();

    m_ShortName
        = found->cAlternateFileName.isEmpty() ? foldName(m_FileName) : found->cAlternateFileName;

    if (const std::optional<QString> shortPath = GetShortPathNameA(m_FullPathName)) {
        m_ShortPathName = *shortPath;
        m_ShortPath = m_ShortPathName.left(m_ShortPathName.size() - m_ShortName.size());
    }

    quint32 high = 0;
    const quint32 low = GetCompressedFileSizeA(m_FullPathName, &high);
    m_CompressedFileSize = qint32(low);
    m_CompressedFileSizeHigh = qint32(high);

    if (m_hIcon != 0) {
        DestroyIcon(m_hIcon);
        m_hIcon = 0;
    }

    SHFileInfo shell;
    SHGetFileInfoA(m_FullPathName, 0, &shell, SHGFI_ICON | SHGFI_DISPLAYNAME | SHGFI_TYPENAME);
    m_DisplayName = shell.szDisplayName;
    m_TypeName = shell.szTypeName;
    m_hIcon = shell.hIcon;

    if (m_TypeName.trimmed().isEmpty())
        m_TypeName = QString(foldName(m_FileExtension) + QStringLiteral(" File")).trimmed();
}

namespace {

bool WriteFileTime(const QString &path, bool exists, double date, int selector)
{
    if (!exists)
        return false;
    const std::optional<FileTime> time = DateToFileTime(date, true);
    if (!time)
        return false;
    switch (selector) {
    case kSelectCreation:
        return SetFileTime(path, time, std::nullopt, std::nullopt);
    case kSelectLastAccess:
        return SetFileTime(path, std::nullopt, time, std::nullopt);
    case kSelectLastWrite:
        return SetFileTime(path, std::nullopt, std::nullopt, time);
    default:
        return false;
    }
}

} // namespace

void CFileInfo::setCreationTime(double NewVal)
{
    if (WriteFileTime(m_FullPathName, m_FileExists, NewVal, kSelectCreation))
        Refresh();
}

void CFileInfo::setLastAccessTime(double NewVal)
{
    if (WriteFileTime(m_FullPathName, m_FileExists, NewVal, kSelectLastAccess))
        Refresh();
}

void CFileInfo::setModifyTime(double NewVal)
{
    if (WriteFileTime(m_FullPathName, m_FileExists, NewVal, kSelectLastWrite))
        Refresh();
}

void CFileInfo::setAttributes(qint32 NewVal)
{
    if (NewVal == m_Attributes)
        return;
    bool written = false;
    ErrorSkipper skip;
    skip([&] { written = m_FileExists && SetFileAttributesA(m_FullPathName, quint32(NewVal)); });
    if (written)
        Refresh();
}

namespace {

qint32 withBit(qint32 word, quint32 bit, bool on)
{
    return on ? qint32(quint32(word) | bit) : qint32(quint32(word) & ~bit);
}

} // namespace

bool CFileInfo::attrReadOnly() const
{
    return quint32(m_Attributes) & FILE_ATTRIBUTE_READONLY;
}

void CFileInfo::setAttrReadOnly(bool NewVal)
{
    setAttributes(withBit(m_Attributes, FILE_ATTRIBUTE_READONLY, NewVal));
}

bool CFileInfo::attrHidden() const
{
    return quint32(m_Attributes) & FILE_ATTRIBUTE_HIDDEN;
}

void CFileInfo::setAttrHidden(bool NewVal)
{
    setAttributes(withBit(m_Attributes, FILE_ATTRIBUTE_HIDDEN, NewVal));
}

bool CFileInfo::attrSystem() const
{
    return quint32(m_Attributes) & FILE_ATTRIBUTE_SYSTEM;
}

void CFileInfo::setAttrSystem(bool NewVal)
{
    setAttributes(withBit(m_Attributes, FILE_ATTRIBUTE_SYSTEM, NewVal));
}

bool CFileInfo::attrArchive() const
{
    return quint32(m_Attributes) & FILE_ATTRIBUTE_ARCHIVE;
}

void CFileInfo::setAttrArchive(bool NewVal)
{
    setAttributes(withBit(m_Attributes, FILE_ATTRIBUTE_ARCHIVE, NewVal));
}

bool CFileInfo::attrTemporary() const
{
    return quint32(m_Attributes) & FILE_ATTRIBUTE_TEMPORARY;
}

void CFileInfo::setAttrTemporary(bool NewVal)
{
    Q_UNUSED(NewVal); // the file system has no such flag to set
}

bool CFileInfo::attrCompressed() const
{
    return quint32(m_Attributes) & FILE_ATTRIBUTE_COMPRESSED;
}

void CFileInfo::setAttrCompressed(bool NewVal)
{
    Q_UNUSED(NewVal); // compression is not the program's to switch
}

QString CFileInfo::FormatFileDate(double dt) const
{
    return FormatDate(dt, NamedFormat::LongDate) + QLatin1Char(' ')
        + FormatDate(dt, NamedFormat::LongTime);
}

QString CFileInfo::FormatFileSize(qint32 Size) const
{
    const QString bytes = Format(Size, QStringLiteral("#,##0"));
    if (Size < 1024)
        return QCoreApplication::translate("FileInfo", "%1 bytes").arg(bytes);

    const qint32 k = Size / 1024;
    double value = 0;
    QString pattern;
    QString unit;
    if (k < 1000) {
        value = Size / 1024.0;
        unit = QStringLiteral("KB");
        pattern = k < 10 ? QStringLiteral("0.00")
            : k < 100    ? QStringLiteral("0.0")
                         : QStringLiteral("0");
    } else if (k < 1000000) {
        value = Size / 1048576.0;
        unit = QStringLiteral("MB");
        pattern = k < 10000 ? QStringLiteral("0.00")
            : k < 100000    ? QStringLiteral("0.0")
                            : QStringLiteral("0");
    } else {
        value = Size / 1048576.0 / 1024.0;
        unit = QStringLiteral("GB");
        pattern = QStringLiteral("0.00");
    }
    return QCoreApplication::translate("FileInfo", "%1%2 (%3 bytes)")
        .arg(Format(value, pattern), unit, bytes);
}
