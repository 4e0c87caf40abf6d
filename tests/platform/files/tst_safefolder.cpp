#include "platform/files/pathname.h"
#include "platform/files/safefolder.h"
#include "platform/files/syscalls.h"
#include "support/testtree.h"

#include <QTest>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
using namespace Qt::StringLiterals;

namespace {

enum class Way { Openat2, Walk };

} // namespace

Q_DECLARE_METATYPE(Way)

class TestSafeFolder : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { sys::faults::disarm(); }
    void opens_data();
    void opens();
};

// Every case both ways: in one call where the kernel resolves the path without links, and
// component by component where it cannot (told so by a first open that fails with ENOSYS).
void TestSafeFolder::opens_data()
{
    QTest::addColumn<Way>("way");
    QTest::addColumn<QString>("path"); // relative to the tree's root, or absolute from "/"
    QTest::addColumn<int>("error"); // 0: opens the folder the path names

    const struct
    {
        const char *name;
        const char *path;
        int error;
    } cases[] = {
        {"a folder opens", "a/b", 0},
        {"doubled separators count as one", "a//b/", 0},
        {"a link at the end is refused", "a/link-to-b", ELOOP},
        {"a link in the middle is refused", "link-to-a/b", ELOOP},
        {"a link to a file is refused", "a/link-to-file", ELOOP},
        {"a file on the way is no folder", "a/file/b", ENOTDIR},
        {"a file at the end is no folder", "a/file", ENOTDIR},
        {"a missing folder is missing", "a/none", ENOENT},
        {"a relative path is refused", "!a/b", EINVAL},
    };
    for (const Way way : {Way::Openat2, Way::Walk}) {
        for (const auto &c : cases) {
            QTest::addRow("%s (%s)", c.name, way == Way::Openat2 ? "openat2" : "walk")
                << way << QString::fromLatin1(c.path) << c.error;
        }
    }
}

void TestSafeFolder::opens()
{
    QFETCH(Way, way);
    QFETCH(QString, path);
    QFETCH(int, error);

    TestTree tree;
    tree.create({u"a/b/"_s, u"a/file"_s});
    QCOMPARE(::symlink("b", nativePath(tree.path(u"a/link-to-b"_s)).constData()), 0);
    QCOMPARE(::symlink("a", nativePath(tree.path(u"link-to-a"_s)).constData()), 0);
    QCOMPARE(::symlink("file", nativePath(tree.path(u"a/link-to-file"_s)).constData()), 0);
    const QString full = path.startsWith(u'!') ? path.mid(1) : tree.root() + u'/' + path;

    if (way == Way::Walk)
        sys::faults::arm(sys::SysCall::Open, 1, ENOSYS);
    const OpenedFolder opened = openFolderWithoutLinks(full);
    if (way == Way::Walk && error != EINVAL)
        QVERIFY2(sys::faults::fired(), "the walk is taken");
    sys::faults::disarm();

    QCOMPARE(opened.result.code(), error);
    QCOMPARE(opened.fd.valid(), error == 0);
    if (error != 0)
        return;
    struct stat want = {};
    struct stat got = {};
    QCOMPARE(::stat(nativePath(tree.path(u"a/b"_s)).constData(), &want), 0);
    QCOMPARE(::fstat(opened.fd.get(), &got), 0);
    QCOMPARE(got.st_ino, want.st_ino);
    QCOMPARE(got.st_dev, want.st_dev);
    // Open for reading, not only as a place (O_PATH): its entries can be read.
    char entries[4096];
    QVERIFY(::getdents64(opened.fd.get(), entries, sizeof entries) > 0);
}

QTEST_GUILESS_MAIN(TestSafeFolder)
#include "tst_safefolder.moc"
