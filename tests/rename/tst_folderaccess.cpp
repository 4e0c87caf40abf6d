#include "rename/folderaccess.h"
#include "support/testtree.h"

#include <QFile>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// The identities a batch takes of its files when it begins: a large batch takes them on several
// threads at once, and must come to what one look at each file would.
class TestFolderAccess : public QObject
{
    Q_OBJECT

private slots:
    void membersOnDisk_data();
    void membersOnDisk();
};

void TestFolderAccess::membersOnDisk_data()
{
    QTest::addColumn<int>("count"); // files named IMG_0.JPG, IMG_1.JPG, ...
    QTest::addColumn<int>("gone"); // the one among them not on disk, or -1
    QTest::addColumn<bool>("link"); // the first is a symbolic link to a file outside the batch

    QTest::newRow("a small batch") << 3 << -1 << false;
    QTest::newRow("a large batch, taken on several threads") << 3000 << -1 << false;
    QTest::newRow("a name gone in the last part leaves the batch incomplete")
        << 3000 << 2999 << false;
    QTest::newRow("a name gone in the first part leaves the batch incomplete")
        << 3000 << 0 << false;
    QTest::newRow("a link counts as itself, not as the file it leads to") << 3 << -1 << true;
}

void TestFolderAccess::membersOnDisk()
{
    QFETCH(int, count);
    QFETCH(int, gone);
    QFETCH(bool, link);

    TestTree tree;
    QVERIFY(tree.isValid());
    QStringList names;
    QStringList files;
    for (int i = 0; i < count; ++i) {
        names.append(u"IMG_%1.JPG"_s.arg(i));
        if (i != gone && !(link && i == 0))
            files.append(names.back());
    }
    tree.create(files);
    if (link) {
        tree.create({u"outside.JPG"_s});
        QCOMPARE(::symlink("outside.JPG", QFile::encodeName(tree.path(names.front())).constData()),
                 0);
    }

    QSet<platform::FileIdentity> expected;
    for (int i = 0; i < count; ++i) {
        if (i == gone)
            continue;
        struct stat st = {};
        QCOMPARE(::lstat(QFile::encodeName(tree.path(names.at(i))).constData(), &st), 0);
        expected.insert(platform::FileIdentity{quint64(st.st_dev), quint64(st.st_ino)});
    }

    const BatchMembers members = ::membersOnDisk(tree.root(), names);
    QCOMPARE(members.complete, gone < 0);
    QCOMPARE(members.ids.size(), expected.size());
    QVERIFY(members.ids == expected);
}

QTEST_GUILESS_MAIN(TestFolderAccess)
#include "tst_folderaccess.moc"
