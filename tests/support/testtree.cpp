#include "support/testtree.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>

#include <algorithm>

TestTree::TestTree(const QString &base)
    : m_dir((base.isEmpty() ? QDir::tempPath() : base) + QStringLiteral("/varnoke-test-XXXXXX"))
{ }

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
