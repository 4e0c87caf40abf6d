#include "platform/files/directoryindex.h"
#include "platform/files/fileattributes.h"
#include "platform/files/fileops.h"
#include "platform/files/pathname.h"
#include "platform/files/syscalls.h"
#include "support/asnobody.h"
#include "support/mountedfs.h"
#include "support/testtree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

using namespace platform;
using namespace Qt::StringLiterals;
using testsupport::asNobody;

namespace {

struct stat statOf(const QString &path)
{
    struct stat st = {};
    ::lstat(nativePath(path).constData(), &st);
    return st;
}

QByteArray xattrOf(const QString &path, const char *name)
{
    char buffer[256];
    const ssize_t length = ::lgetxattr(nativePath(path).constData(), name, buffer, sizeof buffer);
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

FileIdentity identityOf(const QString &path)
{
    const struct stat st = statOf(path);
    return {quint64(st.st_dev), quint64(st.st_ino)};
}

// The id of a process that has ended.
qint64 endedProcess()
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

// An editor saving over `path`: the new version is written beside it and renamed onto it.
void saveOver(const QString &path, const QByteArray &content)
{
    const QString temp = path + QStringLiteral(".saving");
    QFile file(temp);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
    file.close();
    QCOMPARE(::rename(nativePath(temp).constData(), nativePath(path).constData()), 0);
}

// Another program saving over the source of a move across file systems, once, when the move
// reaches `stage`.
class SourceChange : public CrossMoveObserver
{
public:
    explicit SourceChange(CrossMoveStage stage)
        : m_stage(stage)
    { }

    void reached(CrossMoveStage stage, const QString &source) override
    {
        if (stage == m_stage && !happened) {
            happened = true;
            saveOver(source, "saved meanwhile");
        }
    }

    bool happened = false;

private:
    CrossMoveStage m_stage;
};

} // namespace

class TestFileOps : public QObject
{
    Q_OBJECT

private slots:
    void init() { programIndex().clear(); }

    void move_data();
    void move();
    void readOnlyFileCanBeMoved();
    void caseOnlyRenameKeepsTheIndexCurrent();
    void ownMovesKeepTheIndexWithoutReadingItAgain();
    void heldFolderSeesVariantsMadeByOthers();
    void othersChangesShowInTheNextStep_data();
    void othersChangesShowInTheNextStep();
    void indexWithoutWatchFollowsOwnMoves();
    void manyMovesKeepTheIndexTrue();
    void deleteFile_data();
    void deleteFile();
    void crossFileSystemMove_data();
    void crossFileSystemMove();
    void failedCrossFileSystemMove_data();
    void failedCrossFileSystemMove();
    void moveReplacing_data();
    void moveReplacing();
    void crossFileSystemMoveReplacing_data();
    void crossFileSystemMoveReplacing();
    void sourceChangedDuringCrossFileSystemMove_data();
    void sourceChangedDuringCrossFileSystemMove();
    void sourceThatCannotBeRemovedKeepsNoCopy();
    void copyIsFlushedBeforeItIsPublishedAndTheSourceGoes_data();
    void copyIsFlushedBeforeItIsPublishedAndTheSourceGoes();
    void linkedFolderIsNeverTakenForAFile();
    void leftoversOfEndedProcessesAreCleared();
    void movesOnFatThroughFuse_data();
    void movesOnFatThroughFuse();
    void replacingWhereRenamesRefuseTakenNames_data();
    void replacingWhereRenamesRefuseTakenNames();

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
    QCOMPARE(::chmod(nativePath(tree.path(QStringLiteral("a.jpg"))).constData(), 0444), 0);
    QVERIFY(MoveFileA(tree.path(QStringLiteral("a.jpg")), tree.path(QStringLiteral("b.jpg"))));
    QCOMPARE(GetFileAttributesA(tree.path(QStringLiteral("b.jpg"))), 0x21u);
}

void TestFileOps::caseOnlyRenameKeepsTheIndexCurrent()
{
    TestTree tree;
    tree.create({QStringLiteral("a.jpg")});
    DirectoryIndex &index = programIndex();
    QCOMPARE(index.find(tree.root(), QStringLiteral("A.jpg")), QStringLiteral("a.jpg"));
    QVERIFY(MoveFileA(tree.path(QStringLiteral("a.jpg")), tree.path(QStringLiteral("A.JPG"))));
    QCOMPARE(index.find(tree.root(), QStringLiteral("a.jpg")), QStringLiteral("A.JPG"));
    QCOMPARE(index.variants(tree.root(), QStringLiteral("a.jpg")), names({"A.JPG"}));
}

void TestFileOps::ownMovesKeepTheIndexWithoutReadingItAgain()
{
    TestTree tree;
    tree.create({QStringLiteral("a.jpg"), QStringLiteral("w.jpg"), QStringLiteral("sub/")});
    DirectoryIndex &index = programIndex();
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
        DirectoryIndex::Hold hold(programIndex());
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

namespace {

enum class OtherChange { CaseVariant, SameName, Deletion };
enum class StepPoint { BeforeTheCheck, BetweenCheckAndMove, AfterTheMove, BetweenSteps };

} // namespace

void TestFileOps::othersChangesShowInTheNextStep_data()
{
    QTest::addColumn<OtherChange>("change");
    QTest::addColumn<StepPoint>("point");
    QTest::addColumn<bool>("held");
    const std::pair<OtherChange, const char *> changes[] = {
        {OtherChange::CaseVariant, "B.jpg created"},
        {OtherChange::SameName, "b.jpg created"},
        {OtherChange::Deletion, "z.jpg deleted"},
    };
    const std::pair<StepPoint, const char *> points[] = {
        {StepPoint::BeforeTheCheck, "before the check"},
        {StepPoint::BetweenCheckAndMove, "between the check and the move"},
        {StepPoint::AfterTheMove, "after the move"},
        {StepPoint::BetweenSteps, "between two steps"},
    };
    for (const auto &[change, changeName] : changes) {
        for (const auto &[point, pointName] : points) {
            for (const bool held : {false, true}) {
                QTest::addRow("%s %s%s", changeName, pointName, held ? ", folder held" : "")
                    << change << point << held;
            }
        }
    }
}

void TestFileOps::othersChangesShowInTheNextStep()
{
    // One step of a batch checks the folder, moves x.jpg to a.jpg; another program changes the
    // folder at some point of it. The next step must see the change: a name taken in any
    // spelling stays taken, a deleted file is gone.
    QFETCH(OtherChange, change);
    QFETCH(StepPoint, point);
    QFETCH(bool, held);
    TestTree tree;
    createNamed(tree, names({"x.jpg", "y.jpg", "z.jpg"}));
    const QString root = tree.root();
    DirectoryIndex index;
    std::optional<DirectoryIndex::Hold> hold;
    if (held)
        hold.emplace(index);
    const QString other = change == OtherChange::CaseVariant ? u"B.jpg"_s : u"b.jpg"_s;
    const auto otherProgram = [&] {
        if (change == OtherChange::Deletion)
            QVERIFY(QFile::remove(tree.path(u"z.jpg"_s)));
        else
            tree.createFile(other, "another program's");
    };
    // The folder was read and used a moment ago, as in a batch.
    QCOMPARE(index.find(root, u"y.jpg"_s), u"y.jpg"_s);
    QVERIFY(moveEntry(index, {root, u"y.jpg"_s}, {root, u"w.jpg"_s}).ok());
    QVERIFY(moveEntry(index, {root, u"w.jpg"_s}, {root, u"y.jpg"_s}).ok());
    {
        if (point == StepPoint::BeforeTheCheck)
            otherProgram();
        DirectoryIndex::Operation step(index);
        QCOMPARE(index.find(root, u"a.jpg"_s), std::nullopt); // the step's check
        if (point == StepPoint::BetweenCheckAndMove)
            otherProgram();
        QVERIFY(moveEntry(index, {root, u"x.jpg"_s}, {root, u"a.jpg"_s}).ok());
        if (point == StepPoint::AfterTheMove)
            otherProgram();
    }
    if (point == StepPoint::BetweenSteps)
        otherProgram();

    DirectoryIndex::Operation next(index);
    if (change == OtherChange::Deletion) {
        QCOMPARE(index.find(root, u"z.jpg"_s), std::nullopt);
        QCOMPARE(sorted(index.entries(root)), names({"a.jpg", "y.jpg"}));
        return;
    }
    QCOMPARE(index.find(root, u"b.jpg"_s), other);
    QCOMPARE(moveEntry(index, {root, u"y.jpg"_s}, {root, u"b.jpg"_s}).code(), EEXIST);
    QCOMPARE(tree.listing(), sorted({u"a.jpg"_s, other, u"y.jpg"_s, u"z.jpg"_s}));
    QCOMPARE(tree.read(other), QByteArray("another program's"));
}

void TestFileOps::indexWithoutWatchFollowsOwnMoves()
{
    // Where no folder can be watched, the stamps decide: the program's own moves keep the index
    // without a new reading, and what it lists stays what the folder holds.
    TestTree tree;
    createNamed(tree, names({"a.jpg", "b.jpg", "sub/"}));
    const QString root = tree.root();
    const QString sub = tree.path(u"sub"_s);
    DirectoryIndex index(DirectoryIndex::Watching::StampsOnly);
    DirectoryIndex::Hold hold(index);
    QCOMPARE(index.find(root, u"A.JPG"_s), u"a.jpg"_s);
    QCOMPARE(index.find(sub, u"x"_s), std::nullopt);
    // One move into each folder first: folders just written to are read again until then.
    QVERIFY(moveEntry(index, {root, u"a.jpg"_s}, {root, u"c.jpg"_s}).ok());
    QVERIFY(moveEntry(index, {root, u"c.jpg"_s}, {sub, u"c.jpg"_s}).ok());
    const quint64 inRoot = index.generation(root);
    const quint64 inSub = index.generation(sub);
    for (int i = 0; i < 20; ++i) {
        DirectoryIndex::Operation step(index);
        const QString from = i == 0 ? u"b.jpg"_s : u"B%1.JPG"_s.arg(i - 1);
        QVERIFY(moveEntry(index, {root, from}, {root, u"B%1.JPG"_s.arg(i)}).ok());
    }
    QCOMPARE(index.generation(root), inRoot);
    QCOMPARE(index.generation(sub), inSub);
    QCOMPARE(sorted(index.entries(root)), names({"B19.JPG", "sub"}));
    QCOMPARE(index.find(sub, u"C.JPG"_s), u"c.jpg"_s);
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
    DirectoryIndex &index = programIndex();
    {
        DirectoryIndex::Hold hold(programIndex());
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
    QCOMPARE(::chmod(nativePath(tree.path(QStringLiteral("ro.jpg"))).constData(), 0444), 0);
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
    const bool xattrs
        = ::lsetxattr(nativePath(from).constData(), "user.DOSATTRIB", "0x2", 3, 0) == 0
        && ::lsetxattr(nativePath(from).constData(), "user.note", "kept", 4, 0) == 0;
    const timespec times[2] = {{1'000'000'000, 111'111'100}, {1'200'000'000, 987'654'300}};
    QCOMPARE(::utimensat(AT_FDCWD, nativePath(from).constData(), times, 0), 0);
    QCOMPARE(::chmod(nativePath(from).constData(), mode_t(mode)), 0);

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
    QCOMPARE(::chmod(nativePath(memory.path(QStringLiteral("a.jpg"))).constData(), 0600), 0);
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

void TestFileOps::moveReplacing_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("identityOf"); // the entry whose identity is handed in
    QTest::addColumn<int>("error");
    QTest::addColumn<QStringList>("after");

    // The tree holds a.jpg (the source) and the entries of the row.
    QTest::newRow("replaces the file it names") << names({"b.jpg"}) << "b.jpg"
                                                << "b.jpg" << 0 << names({"b.jpg"});
    QTest::newRow("another file at the name stays")
        << names({"b.jpg", "c.jpg"}) << "b.jpg"
        << "c.jpg" << EAGAIN << names({"a.jpg", "b.jpg", "c.jpg"});
    QTest::newRow("a name that is free again is not taken")
        << names({"c.jpg"}) << "b.jpg"
        << "c.jpg" << ENOENT << names({"a.jpg", "c.jpg"});
    QTest::newRow("read-only file stays") << names({"ro.jpg"}) << "ro.jpg"
                                          << "ro.jpg" << EACCES << names({"a.jpg", "ro.jpg"});
    QTest::newRow("folder stays") << names({"sub/x.jpg"}) << "sub"
                                  << "sub" << EISDIR << names({"a.jpg", "sub/", "sub/x.jpg"});
    QTest::newRow("another spelling of the name stays taken")
        << names({"b.jpg", "B.JPG"}) << "b.jpg"
        << "b.jpg" << EEXIST << names({"B.JPG", "a.jpg", "b.jpg"});
    QTest::newRow("the source itself is not replaced") << QStringList() << "a.jpg"
                                                       << "a.jpg" << EEXIST << names({"a.jpg"});
}

void TestFileOps::moveReplacing()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, to);
    QFETCH(QString, identityOf);
    QFETCH(int, error);
    QFETCH(QStringList, after);

    // Root ignores the permission bits that a user meets; the refusals must hold for both.
    for (const bool unprivileged : {false, true}) {
        TestTree tree;
        createNamed(tree, entries + names({"a.jpg"}));
        if (entries.contains(QStringLiteral("ro.jpg")))
            QCOMPARE(::chmod(nativePath(tree.path(QStringLiteral("ro.jpg"))).constData(), 0444), 0);
        const FileIdentity replaced = ::identityOf(tree.path(identityOf));
        const auto move = [&] {
            return MoveFileReplacing(tree.path(QStringLiteral("a.jpg")), tree.path(to), replaced)
                ? 0
                : GetLastError();
        };
        if (unprivileged) {
            if (::geteuid() != 0)
                continue;
            QCOMPARE(::chmod(nativePath(tree.root()).constData(), 0777), 0);
            programIndex().clear();
            QCOMPARE(asNobody(move), error);
        } else {
            QCOMPARE(move(), error);
        }
        QCOMPARE(tree.listing(), after);
        for (const QString &entry : files(after)) {
            const bool replacedHere = error == 0 && entry == to;
            QCOMPARE(tree.read(entry), (replacedHere ? QByteArray("a.jpg") : entry.toUtf8()));
        }
    }
}

void TestFileOps::linkedFolderIsNeverTakenForAFile()
{
    // A link to a folder is a folder: neither deleted nor replaced, as the folder itself is not.
    TestTree tree;
    createNamed(tree, names({"a.jpg", "sub/", "sub/x.jpg"}));
    const QString link = tree.path(QStringLiteral("b.jpg"));
    QCOMPARE(::symlink("sub", nativePath(link).constData()), 0);
    const QStringList before = tree.listing();

    QVERIFY(!MoveFileReplacing(tree.path(QStringLiteral("a.jpg")), link, identityOf(link)));
    QCOMPARE(GetLastError(), EISDIR);
    QVERIFY(!DeleteFileA(link));
    QCOMPARE(GetLastError(), EISDIR);
    QCOMPARE(tree.listing(), before);
    QVERIFY(S_ISLNK(statOf(link).st_mode));

    // A link to a file is a file of its own: deleting it leaves its target.
    QCOMPARE(::symlink("a.jpg", nativePath(tree.path(QStringLiteral("c.jpg"))).constData()), 0);
    QVERIFY(DeleteFileA(tree.path(QStringLiteral("c.jpg"))));
    QCOMPARE(tree.read(QStringLiteral("a.jpg")), QByteArray("a.jpg"));
}

void TestFileOps::crossFileSystemMoveReplacing_data()
{
    QTest::addColumn<bool>("fromMemory");
    QTest::newRow("memory to disk") << true;
    QTest::newRow("disk to memory") << false;
}

void TestFileOps::crossFileSystemMoveReplacing()
{
    QFETCH(bool, fromMemory);

    TestTree memory(QStringLiteral("/dev/shm"));
    TestTree disk;
    if (!twoFileSystems(memory, disk))
        QSKIP("/dev/shm and the temporary folder share a file system");
    TestTree &source = fromMemory ? memory : disk;
    TestTree &target = fromMemory ? disk : memory;
    createNamed(source, {QStringLiteral("a.jpg")});
    createNamed(target, {QStringLiteral("b.jpg"), QStringLiteral("c.jpg")});
    const QString from = source.path(QStringLiteral("a.jpg"));

    // The entry at the name is no longer the file that was to go: nothing changes.
    QVERIFY(!MoveFileReplacing(from, target.path(QStringLiteral("b.jpg")),
                               identityOf(target.path(QStringLiteral("c.jpg")))));
    QCOMPARE(GetLastError(), EAGAIN);
    QCOMPARE(source.listing(), names({"a.jpg"}));
    QCOMPARE(target.read(QStringLiteral("b.jpg")), QByteArray("b.jpg"));

    QVERIFY(MoveFileReplacing(from, target.path(QStringLiteral("b.jpg")),
                              identityOf(target.path(QStringLiteral("b.jpg")))));
    QCOMPARE(source.listing(), QStringList());
    QCOMPARE(target.listing(), (names({"b.jpg", "c.jpg"}))); // no temporary copy is left
    QCOMPARE(target.read(QStringLiteral("b.jpg")), QByteArray("a.jpg"));
    QCOMPARE(programIndex().find(target.root(), QStringLiteral("B.JPG")), QStringLiteral("b.jpg"));
}

void TestFileOps::sourceChangedDuringCrossFileSystemMove_data()
{
    QTest::addColumn<int>("stage");
    QTest::addColumn<bool>("replacing");
    QTest::addColumn<QStringList>("targetAfter");

    // The target holds b.jpg; the move goes to b.jpg when replacing, else to new.jpg.
    const auto copied = int(CrossMoveStage::Copied);
    const auto published = int(CrossMoveStage::Published);
    QTest::newRow("saved during the copy: nothing is published")
        << copied << false << names({"b.jpg"});
    QTest::newRow("saved after publishing: the copy goes again")
        << published << false << names({"b.jpg"});
    QTest::newRow("saved during the copy: the replaced file stays")
        << copied << true << names({"b.jpg"});
    // Past the replacing rename the other file kept a second name until the source was gone:
    // it takes its name back from the copy.
    QTest::newRow("saved after the replacing rename: both files stay")
        << published << true << names({"b.jpg"});
}

void TestFileOps::sourceChangedDuringCrossFileSystemMove()
{
    QFETCH(int, stage);
    QFETCH(bool, replacing);
    QFETCH(QStringList, targetAfter);

    TestTree memory(QStringLiteral("/dev/shm"));
    TestTree disk;
    if (!twoFileSystems(memory, disk))
        QSKIP("/dev/shm and the temporary folder share a file system");
    createNamed(memory, {QStringLiteral("a.jpg")});
    createNamed(disk, {QStringLiteral("b.jpg")});
    const EntryName from{memory.root(), QStringLiteral("a.jpg")};
    const EntryName to{disk.root(),
                       replacing ? QStringLiteral("b.jpg") : QStringLiteral("new.jpg")};
    const FileIdentity replaced = identityOf(disk.path(QStringLiteral("b.jpg")));

    SourceChange change{CrossMoveStage(stage)};
    const FileResult moved
        = moveEntry(programIndex(), from, to, replacing ? &replaced : nullptr, &change);

    QVERIFY(change.happened);
    QCOMPARE(moved.code(), EAGAIN);
    QCOMPARE(memory.listing(), names({"a.jpg"}));
    QCOMPARE(memory.read(QStringLiteral("a.jpg")), QByteArray("saved meanwhile"));
    QCOMPARE(disk.listing(), targetAfter);
    if (!targetAfter.isEmpty())
        QCOMPARE(disk.read(QStringLiteral("b.jpg")), QByteArray("b.jpg"));
}

void TestFileOps::sourceThatCannotBeRemovedKeepsNoCopy()
{
    // The user may read the file but not remove it from its folder: once the copy is complete
    // the removal fails, and the move with it; the file stays once, where it was.
    if (::geteuid() != 0)
        QSKIP("needs root to act as another user");
    TestTree memory(QStringLiteral("/dev/shm"));
    TestTree disk;
    if (!twoFileSystems(memory, disk))
        QSKIP("/dev/shm and the temporary folder share a file system");
    createNamed(memory, {QStringLiteral("a.jpg")});
    QCOMPARE(::chmod(nativePath(memory.root()).constData(), 0755), 0);
    QCOMPARE(::chmod(nativePath(memory.path(QStringLiteral("a.jpg"))).constData(), 0644), 0);
    QCOMPARE(::chmod(nativePath(disk.root()).constData(), 0777), 0);

    const int result = asNobody([&] {
        return MoveFileA(memory.path(QStringLiteral("a.jpg")), disk.path(QStringLiteral("b.jpg")))
            ? 0
            : GetLastError();
    });
    QCOMPARE(result, EACCES);
    QCOMPARE(memory.listing(), names({"a.jpg"}));
    QCOMPARE(memory.read(QStringLiteral("a.jpg")), QByteArray("a.jpg"));
    QCOMPARE(disk.listing(), QStringList());
}

void TestFileOps::copyIsFlushedBeforeItIsPublishedAndTheSourceGoes_data()
{
    QTest::addColumn<bool>("fromMemory");
    QTest::addColumn<bool>("replacing");
    QTest::newRow("memory to disk") << true << false;
    QTest::newRow("disk to memory") << false << false;
    QTest::newRow("memory to disk, replacing") << true << true;
    QTest::newRow("disk to memory, replacing") << false << true;
}

void TestFileOps::copyIsFlushedBeforeItIsPublishedAndTheSourceGoes()
{
    // A power cut between two steps of a move to another file system may lose what is not yet
    // on the disk: the copy's content must be there before it takes its name, and before the
    // source, the only other copy, goes.
    QFETCH(bool, fromMemory);
    QFETCH(bool, replacing);

    TestTree memory(QStringLiteral("/dev/shm"));
    TestTree disk;
    if (!twoFileSystems(memory, disk))
        QSKIP("/dev/shm and the temporary folder share a file system");
    TestTree &source = fromMemory ? memory : disk;
    TestTree &target = fromMemory ? disk : memory;
    createNamed(source, {QStringLiteral("a.jpg")});
    createNamed(target, {QStringLiteral("b.jpg")});
    const QString from = source.path(QStringLiteral("a.jpg"));
    const QString to = target.path(replacing ? QStringLiteral("b.jpg") : QStringLiteral("c.jpg"));
    const struct stat original = statOf(from);

    sys::faults::count();
    sys::faults::record();
    const bool moved
        = replacing ? MoveFileReplacing(from, to, identityOf(to)) : MoveFileA(from, to);
    sys::faults::disarm();
    QVERIFY(moved);
    QCOMPARE(target.read(QFileInfo(to).fileName()), QByteArray("a.jpg"));

    const struct stat copy = statOf(to);
    const std::string leaf = nativePath(QFileInfo(to).fileName()).toStdString();
    const std::string sourcePath = nativePath(from).toStdString();
    const auto on = [](const sys::NotedCall &call, const struct stat &st) {
        return call.device == st.st_dev && call.inode == st.st_ino;
    };
    qsizetype flushed = -1;
    qsizetype published = -1;
    qsizetype removed = -1;
    const std::vector<sys::NotedCall> calls = sys::faults::noted();
    for (qsizetype i = 0; i < qsizetype(calls.size()); ++i) {
        const sys::NotedCall &call = calls[size_t(i)];
        const std::string toLeaf = call.to.substr(call.to.rfind('/') + 1);
        if (flushed < 0 && call.kind == sys::SysCall::Fsync && on(call, copy))
            flushed = i;
        else if (published < 0
                 && (call.kind == sys::SysCall::Link || call.kind == sys::SysCall::Rename)
                 && on(call, copy) && toLeaf == leaf)
            published = i;
        else if (removed < 0 && call.kind == sys::SysCall::Unlink && on(call, original)
                 && call.path == sourcePath)
            removed = i;
    }
    QVERIFY2(flushed >= 0, "the copy was never flushed");
    QVERIFY2(published >= 0, "the copy's publishing was not seen");
    QVERIFY2(removed >= 0, "the source's removal was not seen");
    QVERIFY2(flushed < published, "the copy took its name before it was flushed");
    QVERIFY2(published < removed, "the source went before the copy had its name");
}

void TestFileOps::leftoversOfEndedProcessesAreCleared()
{
    TestTree tree;
    const QByteArray ended = QByteArray::number(endedProcess());
    const QByteArray alive = QByteArray::number(qint64(::getppid()));
    const QString movedCopy = QString::fromLatin1(".varnoke-move-" + ended + "-0.tmp");
    const QString caughtRename = QString::fromLatin1(".varnoke-rename-" + ended + "-3-IMG_7.JPG");
    const QString namelessRename = QString::fromLatin1(".varnoke-rename-" + ended + "-4");
    const QString livingCopy = QString::fromLatin1(".varnoke-move-" + alive + "-0.tmp");
    const QString lookalike = QString::fromLatin1(".varnoke-move-" + ended + "-0.tmp.old");
    const QString othersCopy = QString::fromLatin1(".varnoke-move-" + ended + "-1.tmp");
    createNamed(tree,
                {QStringLiteral("a.jpg"), movedCopy, caughtRename, namelessRename, livingCopy,
                 lookalike, othersCopy});
    // A file of that name that another user put there is theirs, whatever its name says.
    const bool root = ::geteuid() == 0;
    if (root)
        QCOMPARE(::chown(QFile::encodeName(tree.path(othersCopy)).constData(), 65534, 65534), 0);

    QVERIFY(MoveFileA(tree.path(QStringLiteral("a.jpg")), tree.path(QStringLiteral("b.jpg"))));

    // The copy of an ended move of this user's goes; a file named like one caught in a change
    // of letter case is never renamed for its name (the undo of its batch puts it back by its
    // identity); everything else stays.
    QStringList expected{livingCopy, lookalike, namelessRename, caughtRename,
                         QStringLiteral("b.jpg")};
    if (root)
        expected.append(othersCopy);
    QCOMPARE(tree.listing(), sorted(expected));
    if (!root)
        QSKIP("a file of another user's needs root to be made: the rest was checked");
}

void TestFileOps::replacingWhereRenamesRefuseTakenNames_data()
{
    QTest::addColumn<bool>("always"); // every rename refused, not only the one onto the name
    QTest::addColumn<bool>("moved");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QByteArray>("content"); // of b.jpg afterwards

    QTest::newRow("the other file is set aside, then goes")
        << false << true << names({"b.jpg"}) << QByteArray("a.jpg");
    QTest::newRow("no hidden name to be had: nothing changes")
        << true << false << names({"a.jpg", "b.jpg"}) << QByteArray("b.jpg");
}

void TestFileOps::replacingWhereRenamesRefuseTakenNames()
{
    QFETCH(bool, always);
    QFETCH(bool, moved);
    QFETCH(QStringList, after);
    QFETCH(QByteArray, content);

    // As FAT through fusefat 0.3 does: a rename onto a taken name answers EEXIST.
    TestTree tree;
    createNamed(tree, {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    const FileIdentity other = identityOf(tree.path(QStringLiteral("b.jpg")));
    sys::faults::arm(sys::SysCall::Rename, 1, EEXIST, always);
    const bool done = MoveFileReplacing(tree.path(QStringLiteral("a.jpg")),
                                        tree.path(QStringLiteral("b.jpg")), other);
    sys::faults::disarm();
    QCOMPARE(done, moved);
    if (!moved)
        QCOMPARE(GetLastError(), EEXIST);
    QCOMPARE(tree.listing(), after);
    QCOMPARE(tree.read(QStringLiteral("b.jpg")), content);
}

void TestFileOps::movesOnFatThroughFuse_data()
{
    QTest::addColumn<QString>("from"); // "disk:" for a file of the disk
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("error");
    QTest::addColumn<QStringList>("after");

    // FAT holds a.jpg, b.jpg and sub/; the disk holds d.jpg.
    QTest::newRow("free name") << "a.jpg"
                               << "c.jpg" << 0 << names({"b.jpg", "c.jpg", "sub/"});
    QTest::newRow("taken name is refused")
        << "a.jpg"
        << "b.jpg" << EEXIST << names({"a.jpg", "b.jpg", "sub/"});
    QTest::newRow("case variant of another file is refused")
        << "a.jpg"
        << "B.JPG" << EEXIST << names({"a.jpg", "b.jpg", "sub/"});
    QTest::newRow("case-only change of its own name")
        << "a.jpg"
        << "A.JPG" << 0 << names({"A.JPG", "b.jpg", "sub/"});
    QTest::newRow("into a subfolder") << "a.jpg"
                                      << "sub/a.jpg" << 0 << names({"b.jpg", "sub/", "sub/a.jpg"});
    QTest::newRow("from the disk, without modes or owners")
        << "disk:d.jpg"
        << "d.jpg" << 0 << names({"a.jpg", "b.jpg", "d.jpg", "sub/"});
    QTest::newRow("from the disk onto a taken name is refused")
        << "disk:d.jpg"
        << "b.jpg" << EEXIST << names({"a.jpg", "b.jpg", "sub/"});
}

void TestFileOps::movesOnFatThroughFuse()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, error);
    QFETCH(QStringList, after);

    // No no-replace rename, no hard links, no modes: the names are claimed by an exclusive
    // create, and what the file system cannot keep is left out.
    const MountedFileSystem fat = MountedFileSystem::fat();
    if (!fat.isValid())
        QSKIP(qPrintable(fat.skipReason()));
    TestTree tree(fat.root());
    TestTree disk;
    createNamed(tree, {QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("sub/")});
    createNamed(disk, {QStringLiteral("d.jpg")});
    const bool fromDisk = from.startsWith(QLatin1String("disk:"));
    const QString source = fromDisk ? disk.path(from.mid(5)) : tree.path(from);

    QCOMPARE(MoveFileA(source, tree.path(to)), error == 0);
    QCOMPARE(GetLastError(), error);
    QCOMPARE(tree.listing(), after);
    const QString origin = fromDisk ? from.mid(5) : from;
    for (const QString &entry : files(after)) {
        const bool arrived = error == 0 && entry.compare(to, Qt::CaseInsensitive) == 0;
        QCOMPARE(tree.read(entry), (arrived ? origin.toUtf8() : entry.toUtf8()));
    }
    QCOMPARE(disk.listing(), (fromDisk && error == 0 ? QStringList() : names({"d.jpg"})));

    // Replacing works there too, by the one rename onto the name.
    if (error == 0 && !fromDisk) {
        QVERIFY(MoveFileReplacing(tree.path(QStringLiteral("b.jpg")), tree.path(to),
                                  identityOf(tree.path(to))));
        QCOMPARE(tree.read(to), QByteArray("b.jpg"));
    }
}

QTEST_GUILESS_MAIN(TestFileOps)
#include "tst_fileops.moc"
