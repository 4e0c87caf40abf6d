#include "platform/directoryindex.h"
#include "platform/fileattributes.h"
#include "platform/fileops.h"
#include "support/testtree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace platform;

namespace {

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

struct stat statOf(const QString &path)
{
    struct stat st = {};
    ::lstat(native(path).constData(), &st);
    return st;
}

QByteArray xattrOf(const QString &path, const char *name)
{
    char buffer[256];
    const ssize_t length = ::lgetxattr(native(path).constData(), name, buffer, sizeof buffer);
    return length < 0 ? QByteArray() : QByteArray(buffer, int(length));
}

QStringList names(std::initializer_list<const char *> items)
{
    QStringList list;
    for (const char *item : items)
        list << QString::fromUtf8(item);
    return list;
}

QStringList files(const QStringList &entries)
{
    QStringList list;
    for (const QString &entry : entries) {
        if (!entry.endsWith(QLatin1Char('/')))
            list << entry;
    }
    return list;
}

// How many descriptors of this process are open on `folder`.
int descriptorsOn(const QString &folder)
{
    const QString target = QFileInfo(folder).canonicalFilePath();
    int count = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd :
         fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (QFileInfo(fds.filePath(fd)).symLinkTarget() == target)
            ++count;
    }
    return count;
}

QStringList sorted(QStringList list)
{
    std::sort(list.begin(), list.end());
    return list;
}

// Content that tells the files of a tree apart: each file holds its own name.
void createNamed(TestTree &tree, const QStringList &entries)
{
    for (const QString &entry : entries) {
        if (entry.endsWith(QLatin1Char('/')))
            tree.create({entry});
        else
            tree.createFile(entry, entry.toUtf8());
    }
}

} // namespace

class TestFileOps : public QObject
{
    Q_OBJECT

private slots:
    void init() { DirectoryIndex::instance().clear(); }

    void move_data();
    void move();
    void readOnlyFileCanBeMoved();
    void caseOnlyRenameKeepsTheIndexCurrent();
    void ownMovesKeepTheIndexWithoutReadingItAgain();
    void heldFolderSeesVariantsMadeByOthers();
    void manyMovesKeepTheIndexTrue();
    void deleteFile_data();
    void deleteFile();
    void crossFileSystemMove_data();
    void crossFileSystemMove();
    void failedCrossFileSystemMove_data();
    void failedCrossFileSystemMove();

private:
    // Two trees on different file systems, or a skip.
    bool twoFileSystems(const TestTree &memory, const TestTree &disk);
};

void TestFileOps::move_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("error"); // 0: the move succeeds
    QTest::addColumn<QStringList>("after");

    const QStringList one = names({"a.jpg"});
    QTest::newRow("free name") << one << "a.jpg"
                               << "b.jpg" << 0 << names({"b.jpg"});
    QTest::newRow("taken name is refused") << names({"a.jpg", "b.jpg"}) << "a.jpg"
                                           << "b.jpg" << EEXIST << names({"a.jpg", "b.jpg"});
    QTest::newRow("case variant of another file counts as taken")
        << names({"a.jpg", "B.JPG"}) << "a.jpg"
        << "b.jpg" << EEXIST << names({"B.JPG", "a.jpg"});
    QTest::newRow("case-only change of its own name") << one << "a.jpg"
                                                      << "A.JPG" << 0 << names({"A.JPG"});
    QTest::newRow("case-only change beside another variant is refused")
        << names({"a.jpg", "A.jpg"}) << "a.jpg"
        << "A.JPG" << EEXIST << names({"A.jpg", "a.jpg"});
    QTest::newRow("renaming to its own name changes nothing") << one << "a.jpg"
                                                              << "a.jpg" << 0 << one;
    QTest::newRow("into a subfolder") << names({"a.jpg", "sub/"}) << "a.jpg"
                                      << "sub/x.jpg" << 0 << names({"sub/", "sub/x.jpg"});
    QTest::newRow("destination folder in another spelling")
        << names({"a.jpg", "Sub/"}) << "a.jpg"
        << "sub/x.jpg" << 0 << names({"Sub/", "Sub/x.jpg"});
    QTest::newRow("source in another spelling") << names({"IMG.JPG"}) << "img.jpg"
                                                << "b.jpg" << 0 << names({"b.jpg"});
    QTest::newRow("missing destination folder creates nothing") << one << "a.jpg"
                                                                << "new/b.jpg" << ENOENT << one;
    QTest::newRow("missing source") << one << "z.jpg"
                                    << "b.jpg" << ENOENT << one;
    QTest::newRow("folder renamed with its content")
        << names({"dir/x.jpg"}) << "dir"
        << "Dir2" << 0 << names({"Dir2/", "Dir2/x.jpg"});
    QTest::newRow("folder onto an empty folder is refused")
        << names({"dir/x.jpg", "empty/"}) << "dir"
        << "EMPTY" << EEXIST << names({"dir/", "dir/x.jpg", "empty/"});
    QTest::newRow("path ending in a separator names no file") << one << "a.jpg"
                                                              << "b.jpg/" << EINVAL << one;
}

void TestFileOps::move()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, error);
    QFETCH(QStringList, after);

    TestTree tree;
    createNamed(tree, entries);
    QCOMPARE(MoveFileA(tree.path(from), tree.path(to)), error == 0);
    QCOMPARE(GetLastError(), error);
    QCOMPARE(tree.listing(), after);
    // Nothing is overwritten: a file that stayed holds the content it was created with, and a
    // file that moved takes its content along.
    QStringList gone, arrived;
    for (const QString &entry : files(entries)) {
        if (after.contains(entry))
            QCOMPARE(tree.read(entry), entry.toUtf8());
        else
            gone << entry;
    }
    for (const QString &entry : files(after)) {
        if (!entries.contains(entry))
            arrived << entry;
    }
    QCOMPARE(arrived.size(), gone.size());
    if (!arrived.isEmpty())
        QCOMPARE(tree.read(arrived.first()), gone.first().toUtf8());
}

void TestFileOps::readOnlyFileCanBeMoved()
{
    TestTree tree;
    tree.create({QStringLiteral("a.jpg")});
    QCOMPARE(::chmod(native(tree.path(QStringLiteral("a.jpg"))).constData(), 0444), 0);
    QVERIFY(MoveFileA(tree.path(QStringLiteral("a.jpg")), tree.path(QStringLiteral("b.jpg"))));
    QCOMPARE(GetFileAttributesA(tree.path(QStringLiteral("b.jpg"))), 0x21u);
}

void TestFileOps::caseOnlyRenameKeepsTheIndexCurrent()
{
    TestTree tree;
    tree.create({QStringLiteral("a.jpg")});
    DirectoryIndex &index = DirectoryIndex::instance();
    QCOMPARE(index.find(tree.root(), QStringLiteral("A.jpg")), QStringLiteral("a.jpg"));
    QVERIFY(MoveFileA(tree.path(QStringLiteral("a.jpg")), tree.path(QStringLiteral("A.JPG"))));
    QCOMPARE(index.find(tree.root(), QStringLiteral("a.jpg")), QStringLiteral("A.JPG"));
    QCOMPARE(index.variants(tree.root(), QStringLiteral("a.jpg")), names({"A.JPG"}));
}

void TestFileOps::ownMovesKeepTheIndexWithoutReadingItAgain()
{
    TestTree tree;
    tree.create({QStringLiteral("a.jpg"), QStringLiteral("w.jpg"), QStringLiteral("sub/")});
    DirectoryIndex &index = DirectoryIndex::instance();
    const QString sub = tree.path(QStringLiteral("sub"));
    // Folders just written to are read again at each look until a change of our own comes
    // (their timestamps may not show a change made in the same tick): one move into each.
    QCOMPARE(index.find(sub, QStringLiteral("x")), std::nullopt);
    QVERIFY(MoveFileA(tree.path(QStringLiteral("w.jpg")), tree.path(QStringLiteral("v.jpg"))));
    QVERIFY(MoveFileA(tree.path(QStringLiteral("v.jpg")), tree.path(QStringLiteral("sub/v.jpg"))));
    const quint64 root = index.generation(tree.root());
    const quint64 inSub = index.generation(sub);
    QVERIFY(root != 0 && inSub != 0);

    // Within the folder and into another one: the index follows, nothing is read again.
    QVERIFY(MoveFileA(tree.path(QStringLiteral("a.jpg")), tree.path(QStringLiteral("b.jpg"))));
    QVERIFY(MoveFileA(tree.path(QStringLiteral("b.jpg")), tree.path(QStringLiteral("sub/C.jpg"))));
    QCOMPARE(index.generation(tree.root()), root);
    QCOMPARE(index.generation(sub), inSub);
    QCOMPARE(index.find(tree.root(), QStringLiteral("A.JPG")), std::nullopt);
    QCOMPARE(index.find(tree.root(), QStringLiteral("B.JPG")), std::nullopt);
    QCOMPARE(index.find(sub, QStringLiteral("c.JPG")), QStringLiteral("C.jpg"));

    // Someone else's change is not taken for one of ours.
    tree.create({QStringLiteral("sub/d.jpg")});
    QVERIFY(index.generation(sub) != inSub);
    QCOMPARE(index.find(sub, QStringLiteral("D.JPG")), QStringLiteral("d.jpg"));
}

void TestFileOps::heldFolderSeesVariantsMadeByOthers()
{
    // While a batch holds the folder, each move still checks it: a case variant that another
    // program creates between two moves counts as taken.
    TestTree tree;
    createNamed(tree, {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    {
        DirectoryIndex::Hold hold;
        QVERIFY(MoveFileA(tree.path(QStringLiteral("a.jpg")), tree.path(QStringLiteral("x.jpg"))));
        QVERIFY(descriptorsOn(tree.root()) > 0);
        tree.createFile(QStringLiteral("Y.JPG"), "Y.JPG");
        QVERIFY(!MoveFileA(tree.path(QStringLiteral("b.jpg")), tree.path(QStringLiteral("y.jpg"))));
        QCOMPARE(GetLastError(), EEXIST);
    }
    // Once the hold ends no descriptor of the folder stays open.
    QCOMPARE(descriptorsOn(tree.root()), 0);
    QCOMPARE(tree.listing(), (names({"Y.JPG", "b.jpg", "x.jpg"})));
    QCOMPARE(tree.read(QStringLiteral("Y.JPG")), QByteArray("Y.JPG"));
    QCOMPARE(tree.read(QStringLiteral("x.jpg")), QByteArray("a.jpg"));
}

void TestFileOps::manyMovesKeepTheIndexTrue()
{
    // Thousands of moves in one held folder, back and forth between two series of names and
    // through other spellings: the index grows, reuses and compacts its storage, and must still
    // list exactly what the folder holds.
    TestTree tree;
    constexpr int count = 3000;
    QStringList created;
    for (int i = 0; i < count; ++i)
        created << QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0'));
    tree.create(created);
    DirectoryIndex &index = DirectoryIndex::instance();
    {
        DirectoryIndex::Hold hold;
        for (int i = 0; i < count; ++i) {
            QVERIFY(MoveFileA(tree.path(created[i]),
                              tree.path(QStringLiteral("Holiday%1.jpg").arg(i))));
        }
        for (int i = 0; i < count; i += 2) {
            QVERIFY(MoveFileA(tree.path(QStringLiteral("Holiday%1.jpg").arg(i)),
                              tree.path(QStringLiteral("HOLIDAY%1.JPG").arg(i))));
        }
        QCOMPARE(sorted(index.entries(tree.root())), tree.listing());
    }
    QCOMPARE(sorted(index.entries(tree.root())), tree.listing());
    QCOMPARE(index.find(tree.root(), QStringLiteral("holiday10.jpg")),
             QStringLiteral("HOLIDAY10.JPG"));
    QCOMPARE(index.find(tree.root(), QStringLiteral("holiday11.JPG")),
             QStringLiteral("Holiday11.jpg"));
    QCOMPARE(index.find(tree.root(), QStringLiteral("img_0001.jpg")), std::nullopt);
}

void TestFileOps::deleteFile_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("error");
    QTest::addColumn<QStringList>("after");

    // The tree is a.jpg, ro.jpg (read-only) and sub/.
    QTest::newRow("file is deleted") << "a.jpg" << 0 << names({"ro.jpg", "sub/"});
    QTest::newRow("another spelling deletes the stored file")
        << "A.JPG" << 0 << names({"ro.jpg", "sub/"});
    QTest::newRow("read-only file is refused")
        << "ro.jpg" << EACCES << names({"a.jpg", "ro.jpg", "sub/"});
    QTest::newRow("folder is refused") << "sub" << EISDIR << names({"a.jpg", "ro.jpg", "sub/"});
    QTest::newRow("missing file") << "b.jpg" << ENOENT << names({"a.jpg", "ro.jpg", "sub/"});
}

void TestFileOps::deleteFile()
{
    QFETCH(QString, target);
    QFETCH(int, error);
    QFETCH(QStringList, after);

    TestTree tree;
    tree.create({QStringLiteral("a.jpg"), QStringLiteral("ro.jpg"), QStringLiteral("sub/")});
    QCOMPARE(::chmod(native(tree.path(QStringLiteral("ro.jpg"))).constData(), 0444), 0);
    QCOMPARE(DeleteFileA(tree.path(target)), error == 0);
    QCOMPARE(GetLastError(), error);
    QCOMPARE(tree.listing(), after);
}

bool TestFileOps::twoFileSystems(const TestTree &memory, const TestTree &disk)
{
    return memory.isValid() && disk.isValid()
        && statOf(memory.root()).st_dev != statOf(disk.root()).st_dev;
}

void TestFileOps::crossFileSystemMove_data()
{
    QTest::addColumn<bool>("fromMemory");
    QTest::addColumn<int>("mode");

    QTest::newRow("memory to disk") << true << 0640;
    QTest::newRow("disk to memory") << false << 0640;
    QTest::newRow("read-only file to disk") << true << 0444;
}

void TestFileOps::crossFileSystemMove()
{
    QFETCH(bool, fromMemory);
    QFETCH(int, mode);

    TestTree memory(QStringLiteral("/dev/shm"));
    TestTree disk;
    if (!twoFileSystems(memory, disk))
        QSKIP("/dev/shm and the temporary folder share a file system");
    TestTree &source = fromMemory ? memory : disk;
    TestTree &target = fromMemory ? disk : memory;

    // Larger than one copy buffer, with a tail that is not a whole block.
    QByteArray content;
    for (int i = 0; i < 300'000; ++i)
        content.append(char(i * 7 % 251));
    source.createFile(QStringLiteral("a.jpg"), content);
    target.create({QStringLiteral("Sorted/")});
    const QString from = source.path(QStringLiteral("a.jpg"));
    const QString to = target.path(QStringLiteral("Sorted/Holiday001.JPG"));
    const bool xattrs = ::lsetxattr(native(from).constData(), "user.DOSATTRIB", "0x2", 3, 0) == 0
        && ::lsetxattr(native(from).constData(), "user.note", "kept", 4, 0) == 0;
    const timespec times[2] = {{1'000'000'000, 111'111'100}, {1'200'000'000, 987'654'300}};
    QCOMPARE(::utimensat(AT_FDCWD, native(from).constData(), times, 0), 0);
    QCOMPARE(::chmod(native(from).constData(), mode_t(mode)), 0);

    QVERIFY(MoveFileA(from, to));
    QCOMPARE(GetLastError(), 0);
    QVERIFY(!QFileInfo::exists(from));
    const struct stat st = statOf(to); // before reading it, which moves the access time
    QCOMPARE(target.read(QStringLiteral("Sorted/Holiday001.JPG")), content);
    QCOMPARE(st.st_mode & 07777, mode_t(mode));
    QCOMPARE(st.st_mtim.tv_sec, time_t(1'200'000'000));
    QCOMPARE(st.st_mtim.tv_nsec, 987'654'300L);
    QCOMPARE(st.st_atim.tv_sec, time_t(1'000'000'000));
    if (xattrs) {
        QCOMPARE(xattrOf(to, "user.note"), QByteArray("kept"));
        QVERIFY(GetFileAttributesA(to) & FILE_ATTRIBUTE_HIDDEN);
    }
    // No temporary copy is left in either folder.
    QCOMPARE(target.listing(), (names({"Sorted/", "Sorted/Holiday001.JPG"})));
    QCOMPARE(source.listing(), QStringList());
}

void TestFileOps::failedCrossFileSystemMove_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("error");
    QTest::addColumn<QStringList>("targetAfter");

    // The source tree holds a.jpg and dir/x.jpg; the target tree b.jpg.
    QTest::newRow("destination name taken") << "a.jpg"
                                            << "b.jpg" << EEXIST << names({"b.jpg"});
    QTest::newRow("destination taken by a case variant") << "a.jpg"
                                                         << "B.JPG" << EEXIST << names({"b.jpg"});
    QTest::newRow("destination folder missing") << "a.jpg"
                                                << "new/a.jpg" << ENOENT << names({"b.jpg"});
    QTest::newRow("folder stays on its file system") << "dir"
                                                     << "dir" << EXDEV << names({"b.jpg"});
}

void TestFileOps::failedCrossFileSystemMove()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, error);
    QFETCH(QStringList, targetAfter);

    TestTree memory(QStringLiteral("/dev/shm"));
    TestTree disk;
    if (!twoFileSystems(memory, disk))
        QSKIP("/dev/shm and the temporary folder share a file system");
    createNamed(memory, {QStringLiteral("a.jpg"), QStringLiteral("dir/x.jpg")});
    createNamed(disk, {QStringLiteral("b.jpg")});
    QCOMPARE(::chmod(native(memory.path(QStringLiteral("a.jpg"))).constData(), 0600), 0);
    const struct stat before = statOf(memory.path(QStringLiteral("a.jpg")));

    QVERIFY(!MoveFileA(memory.path(from), disk.path(to)));
    QCOMPARE(GetLastError(), error);
    QCOMPARE(memory.listing(), (names({"a.jpg", "dir/", "dir/x.jpg"})));
    QCOMPARE(memory.read(QStringLiteral("a.jpg")), QByteArray("a.jpg"));
    const struct stat after = statOf(memory.path(QStringLiteral("a.jpg")));
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    QCOMPARE(disk.listing(), targetAfter);
    QCOMPARE(disk.read(QStringLiteral("b.jpg")), QByteArray("b.jpg"));
}

QTEST_GUILESS_MAIN(TestFileOps)
#include "tst_fileops.moc"
