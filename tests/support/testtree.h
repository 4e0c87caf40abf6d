#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A file tree in a fresh temporary folder. Paths handed in are relative to the root; a name
// ending in "/" makes a folder. Everything else is a regular file with the given content.
class TestTree
{
public:
    explicit TestTree(const QString &base = QString());
    // Removes the tree by its bytes, so that names no text encoding reads (a Latin-1 "é" in a
    // UTF-8 locale) and folders a test left unreadable go with it.
    ~TestTree();
    TestTree(const TestTree &) = delete;
    TestTree &operator=(const TestTree &) = delete;

    bool isValid() const { return m_dir.isValid(); }
    // The absolute root, without a trailing separator.
    QString root() const { return m_dir.path(); }
    // The absolute path of a relative name.
    QString path(const QString &relative) const;

    // Creates files and folders; parent folders come into being as needed. Fails the test on error.
    void create(const QStringList &relatives, const QByteArray &content = QByteArray("x"));
    void createFile(const QString &relative, const QByteArray &content);

    // Every entry below the root, relative, folders with a trailing "/", sorted bytewise.
    QStringList listing() const;
    // The content of a file, or an empty array when it cannot be read.
    QByteArray read(const QString &relative) const;

private:
    QTemporaryDir m_dir;
};
