#pragma once

#include "platform/files/wintypes.h"

#include <QString>

// Everything the program wants to know about one path, read in one pass. Assigning
// FullPathName makes the path absolute and reads the entry (Refresh); the other properties
// return what the last successful pass stored.
class CFileInfo
{
public:
    CFileInfo() = default;
    ~CFileInfo();
    CFileInfo(const CFileInfo &) = delete;
    CFileInfo &operator=(const CFileInfo &) = delete;

    void setFullPathName(const QString &NewVal);
    QString FullPathName() const { return m_FullPathName; }

    QString FileName() const { return m_FileName; }
    QString FilePath() const { return m_FilePath; }
    QString FileExtension() const { return m_FileExtension; }
    QString ShortPathName() const { return m_ShortPathName; }
    QString ShortName() const { return m_ShortName; }
    QString ShortPath() const { return m_ShortPath; }
    QString DisplayName() const { return m_DisplayName; }
    QString TypeName() const { return m_TypeName; }

    bool FileExists() const { return m_FileExists; }
    bool PathExists() const { return m_PathExists; }

    qint32 FileSize() const { return m_FileSize; }
    qint32 FileSizeHigh() const { return m_FileSizeHigh; }
    qint32 CompressedFileSize() const { return m_CompressedFileSize; }
    qint32 CompressedFileSizeHigh() const { return m_CompressedFileSizeHigh; }

    double CreationTime() const { return m_CreationTime; }
    void setCreationTime(double NewVal);
    double LastAccessTime() const { return m_LastAccessTime; }
    void setLastAccessTime(double NewVal);
    double ModifyTime() const { return m_ModifyTime; }
    void setModifyTime(double NewVal);

    qint32 Attributes() const { return m_Attributes; }
    void setAttributes(qint32 NewVal);

    bool attrReadOnly() const;
    void setAttrReadOnly(bool NewVal);
    bool attrHidden() const;
    void setAttrHidden(bool NewVal);
    bool attrSystem() const;
    void setAttrSystem(bool NewVal);
    bool attrArchive() const;
    void setAttrArchive(bool NewVal);
    bool attrTemporary() const;
    void setAttrTemporary(bool NewVal);
    bool attrCompressed() const;
    void setAttrCompressed(bool NewVal);

    platform::HICON hIcon() const { return m_hIcon; }

    void Refresh();

    QString FormatFileDate(double dt) const;
    QString FormatFileSize(qint32 Size) const;

private:
    QString m_FullPathName;
    QString m_FileName;
    QString m_FilePath;
    QString m_FileExtension;
    QString m_DisplayName;
    QString m_TypeName;
    platform::HICON m_hIcon = 0;
    QString m_ShortPathName;
    QString m_ShortName;
    QString m_ShortPath;
    bool m_FileExists = false;
    bool m_PathExists = false;
    qint32 m_FileSize = 0;
    qint32 m_FileSizeHigh = 0;
    qint32 m_CompressedFileSize = 0;
    qint32 m_CompressedFileSizeHigh = 0;
    qint32 m_Attributes = 0;
    double m_CreationTime = 0;
    double m_LastAccessTime = 0;
    double m_ModifyTime = 0;
};
