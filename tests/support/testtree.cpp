#include "support/testtree.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

TestTree::TestTree(const QString &base)
    : m_dir((base.isEmpty() ? QDir::tempPath() : base) + QStringLiteral("/varnoke-test-XXXXXX"))
{ }

TestTree::~TestTree()
{
    if (!m_dir.isValid())
        return;
    const QByteArray top = QFile::encodeName(root());
    // First every folder is opened up (a folder is seen before what it holds), then everything
    // goes, deepest first. Neither walk leaves the tree's file system.
    nftw(
        top.constData(),
        [](const char *path, const struct stat *, int type, FTW *) {
            if (type == FTW_D || type == FTW_DNR)
                ::chmod(path, 0700);
            return 0;
        },
        16, FTW_PHYS | FTW_MOUNT);
    nftw(
        top.constData(),
        [](const char *path, const struct stat *, int type, FTW *) {
            if (type == FTW_DP)
                ::rmdir(path);
            else
                ::unlink(path);
            return 0;
        },
        16, FTW_PHYS | FTW_MOUNT | FTW_DEPTH);
}

QString TestTree::path(const QString &relative) const
{
    return relative.isEmpty() ? root() : root() + QLatin1Char('/') + relative;
}

void TestTree::create(const QStringList &relatives, const QByteArray &content)
{
    for (const QString &relative : relatives) {
        if (relative.endsWith(QLatin1Char('/'))) {
            if (!QDir().mkpath(path(relative)))
                QFAIL(qPrintable(QStringLiteral("cannot create folder ") + relative));
        } else {
            createFile(relative, content);
        }
    }
}

void TestTree::createFile(const QString &relative, const QByteArray &content)
{
    const QString full = path(relative);
    const qsizetype slash = full.lastIndexOf(QLatin1Char('/'));
    if (!QDir().mkpath(full.left(slash)))
        QFAIL(qPrintable(QStringLiteral("cannot create the folder of ") + relative));
    QFile file(full);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(content) != content.size())
        QFAIL(qPrintable(QStringLiteral("cannot write ") + relative));
}

QStringList TestTree::listing() const
{
    QStringList entries;
    QDirIterator it(root(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    const qsizetype prefix = root().size() + 1;
    while (it.hasNext()) {
        it.next();
        QString relative = it.filePath().mid(prefix);
        if (it.fileInfo().isDir() && !it.fileInfo().isSymLink())
            relative += QLatin1Char('/');
        entries << relative;
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

QByteArray TestTree::read(const QString &relative) const
{
    QFile file(path(relative));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
