#include "fileinfo/cfileinfo.h"

#include "platform/files/findfile.h"
#include "platform/files/syscalls.h"
#include "platform/runtime/oledate.h"
#include "platform/shell/shellinfo.h"
#include "support/testtree.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;

class TestCFileInfo : public QObject
{
    Q_OBJECT

private slots:
    void resolvesStoredSpelling();
    void makesRelativeAndDottedPathsAbsolute_data();
    void makesRelativeAndDottedPathsAbsolute();
    void folderThatCannotBeLookedUpKeepsTheGivenSpelling();
    void missingPathOnFreshObject();
    void missingPathKeepsTheLastPass();
    void folders();
    void linksReadAsWhatTheyPointTo_data();
    void linksReadAsWhatTheyPointTo();
    void wildcardsAreLiteral();
    void extensionsAndTypeNames_data();
    void extensionsAndTypeNames();
    void shortNames();
    void sizeHalves_data();
    void sizeHalves();
    void emptyTextChangesNothing();
    void iconLife();
    void timeRoundTrips();
    void localTimesFollowSummerTime_data();
    void localTimesFollowSummerTime();
    void creationTimeIsRefused();
    void timeBeyondTheDateRangeReadsAsNoDate();
    void readOnlyFlagWords();
    void unchangedAttributesDoNotTouchTheDisk();
    void hiddenSystemAndArchiveFlags_data();
    void hiddenSystemAndArchiveFlags();
    void flagsWithoutEffect();
    void formatFileSize_data();
    void formatFileSize();
    void formatFileDate();
};

void TestCFileInfo::resolvesStoredSpelling()
{
    TestTree tree;
    tree.create({QStringLiteral("Photos/IMG_01.jpg")});

    CFileInfo info;
    info.setFullPathName(tree.root() + QStringLiteral("/photos/img_01.JPG"));

    QVERIFY(info.FileExists());
    QVERIFY(info.PathExists());
    QCOMPARE(info.FullPathName(), tree.path(QStringLiteral("Photos/IMG_01.jpg")));
    QCOMPARE(info.FilePath(), tree.path(QStringLiteral("Photos/")));
    QCOMPARE(info.FileName(), QStringLiteral("IMG_01.jpg"));
    QCOMPARE(info.FileExtension(), QStringLiteral("jpg"));
    QCOMPARE(info.DisplayName(), QStringLiteral("IMG_01.jpg"));
    QCOMPARE(info.FileSize(), 1);
    QCOMPARE(info.Attributes(), 0x20);
}

void TestCFileInfo::makesRelativeAndDottedPathsAbsolute_data()
{
    QTest::addColumn<QString>("relative");
    QTest::newRow("dot and double-dot components") << QStringLiteral("Photos/./x/../IMG_01.jpg");
    QTest::newRow("repeated separators") << QStringLiteral("Photos//IMG_01.jpg");
    QTest::newRow("relative to the current folder") << QString();
}

void TestCFileInfo::makesRelativeAndDottedPathsAbsolute()
{
    QFETCH(QString, relative);
    TestTree tree;
    tree.create({QStringLiteral("Photos/IMG_01.jpg")});

    const QString given = relative.isEmpty()
        ? QDir::current().relativeFilePath(tree.path(QStringLiteral("Photos/IMG_01.jpg")))
        : tree.root() + QLatin1Char('/') + relative;

    CFileInfo info;
    info.setFullPathName(given);
    QVERIFY(info.FileExists());
    QCOMPARE(info.FullPathName(), tree.path(QStringLiteral("Photos/IMG_01.jpg")));
}

void TestCFileInfo::folderThatCannotBeLookedUpKeepsTheGivenSpelling()
{
    TestTree tree;
    tree.create({QStringLiteral("Trip/IMG_1.JPG")});
    const QString file = tree.path(QStringLiteral("Trip/IMG_1.JPG"));
    const QString folder = tree.path(QStringLiteral("Trip")) + u'/';

    // A user who may reach the file but not list the folders above it still sees it where it
    // is. Root lists any folder, so the child that looks is another user then.
    {
        const QByteArray root = QFile::encodeName(tree.root());
        const QByteArray trip = QFile::encodeName(tree.path(QStringLiteral("Trip")));
        QCOMPARE(::chmod(root.constData(), 0311), 0);
        QCOMPARE(::chmod(trip.constData(), 0311), 0);
        const auto listable = qScopeGuard([&] {
            ::chmod(root.constData(), 0755);
            ::chmod(trip.constData(), 0755);
        });
        std::fflush(stdout);
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (::geteuid() == 0
                && (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0
                    || ::setresuid(65534, 65534, 65534) != 0))
                ::_exit(125);
            if (::opendir(root.constData()) != nullptr)
                ::_exit(124); // the folder can be listed after all
            CFileInfo info;
            info.setFullPathName(file);
            ::_exit(info.FileExists() && info.FilePath() == folder && info.FullPathName() == file
                        ? 0
                        : 1);
        }
        int status = 0;
        QCOMPARE(::waitpid(pid, &status, 0), pid);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
    }

    // A folder on the way that cannot be looked up once the file is found (taken away, or its
    // rights changed in between): the folder keeps the caller's spelling, so that the full path
    // still names the file that was found, never one at the root. The lookups after the file's
    // own fail.
    QVERIFY(FindFirstFileA(file)); // the folder index is warm, as it is for the file's lookup
    sys::faults::count();
    QVERIFY(FindFirstFileA(file));
    const int fileLookup = sys::faults::calls(sys::SysCall::Stat);
    sys::faults::arm(sys::SysCall::Stat, fileLookup + 1, EACCES, true);
    CFileInfo info;
    info.setFullPathName(file);
    const bool folderRefused = sys::faults::fired();
    sys::faults::disarm();
    QVERIFY(folderRefused);
    QVERIFY(info.FileExists());
    QCOMPARE(info.FileName(), QStringLiteral("IMG_1.JPG"));
    QCOMPARE(info.FilePath(), folder);
    QCOMPARE(info.FullPathName(), file);
}

void TestCFileInfo::missingPathOnFreshObject()
{
    TestTree tree;
    CFileInfo info;
    info.setFullPathName(tree.root() + QStringLiteral("/NoSuch/../Missing.JPG"));

    QVERIFY(!info.FileExists());
    QVERIFY(!info.PathExists());
    QCOMPARE(info.FullPathName(), tree.root() + QStringLiteral("/Missing.JPG"));
    QVERIFY(info.FileName().isEmpty());
    QVERIFY(info.FilePath().isEmpty());
    QVERIFY(info.FileExtension().isEmpty());
    QCOMPARE(info.hIcon(), 0);
}

void TestCFileInfo::missingPathKeepsTheLastPass()
{
    TestTree tree;
    tree.create({QStringLiteral("a.txt")});
    CFileInfo info;
    info.setFullPathName(tree.path(QStringLiteral("a.txt")));
    QVERIFY(info.FileExists());
    const HICON icon = info.hIcon();
    QVERIFY(icon != 0);

    info.setFullPathName(tree.path(QStringLiteral("gone.png")));
    QVERIFY(!info.FileExists());
    QVERIFY(info.PathExists()); // once found, always true for this object
    QCOMPARE(info.FullPathName(), tree.path(QStringLiteral("gone.png")));
    QCOMPARE(info.FileName(), QStringLiteral("a.txt"));
    QCOMPARE(info.FileExtension(), QStringLiteral("txt"));
    QCOMPARE(info.hIcon(), icon);
}

void TestCFileInfo::folders()
{
    TestTree tree;
    tree.create({QStringLiteral("Trip 2010/")});

    CFileInfo info;
    info.setFullPathName(tree.root() + QStringLiteral("/trip 2010"));
    QVERIFY(info.FileExists());
    QCOMPARE(info.FileName(), QStringLiteral("Trip 2010"));
    QCOMPARE(info.FilePath(), tree.root() + QLatin1Char('/'));
    QCOMPARE(info.TypeName(), QStringLiteral("File Folder"));
    QVERIFY(info.Attributes() & 0x10);

    CFileInfo trailing;
    trailing.setFullPathName(tree.root() + QStringLiteral("/Trip 2010/"));
    QVERIFY(!trailing.FileExists());

    CFileInfo root;
    root.setFullPathName(QStringLiteral("/"));
    QVERIFY(!root.FileExists());
}

void TestCFileInfo::linksReadAsWhatTheyPointTo_data()
{
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("stored"); // relative to the tree
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<qint32>("attributes");
    QTest::addColumn<qint32>("size");
    QTest::addColumn<QString>("icon");

    QTest::newRow("link to a folder is a folder")
        << QStringLiteral("pictures") << QStringLiteral("Pictures") << QStringLiteral("File Folder")
        << 0x10 << 0 << QStringLiteral("folder");
    QTest::newRow("link to a file is the link with the file's type and size")
        << QStringLiteral("ALIAS.JPG") << QStringLiteral("alias.jpg")
        << QStringLiteral("JPEG image") << 0x20 << 5 << QStringLiteral("image-jpeg");
    QTest::newRow("file through a linked folder spelt in another case")
        << QStringLiteral("PICTURES/INSIDE.JPG") << QStringLiteral("Pictures/inside.jpg")
        << QStringLiteral("JPEG image") << 0x20 << 6 << QStringLiteral("image-jpeg");
    QTest::newRow("linked folder spelt in another case below a linked folder")
        << QStringLiteral("pictures/TRIP") << QStringLiteral("Pictures/Trip")
        << QStringLiteral("File Folder") << 0x10 << 0 << QStringLiteral("folder");
}

void TestCFileInfo::linksReadAsWhatTheyPointTo()
{
    QFETCH(QString, asked);
    QFETCH(QString, stored);
    QFETCH(QString, typeName);
    QFETCH(qint32, attributes);
    QFETCH(qint32, size);
    QFETCH(QString, icon);

    TestTree tree;
    tree.create({QStringLiteral("real/trip 2010/")});
    tree.createFile(QStringLiteral("real/inside.jpg"), "inside");
    tree.createFile(QStringLiteral("photo.jpg"), "12345");
    const auto link = [&tree](const char *target, const QString &name) {
        return ::symlink(target, QFile::encodeName(tree.path(name)).constData()) == 0;
    };
    QVERIFY(link("real", QStringLiteral("Pictures")));
    QVERIFY(link("photo.jpg", QStringLiteral("alias.jpg")));
    QVERIFY(link("trip 2010", QStringLiteral("real/Trip")));

    CFileInfo info;
    info.setFullPathName(tree.root() + QLatin1Char('/') + asked);
    QVERIFY(info.FileExists());
    // Named in the stored spellings of the path as written, not of where the links lead.
    QCOMPARE(info.FullPathName(), tree.path(stored));
    QCOMPARE(info.FilePath() + info.FileName(), info.FullPathName());
    QCOMPARE(info.TypeName(), typeName);
    QCOMPARE(info.Attributes(), attributes);
    QCOMPARE(info.FileSize(), size);
    if (!(attributes & 0x10))
        QCOMPARE(info.CompressedFileSize(), size);
    QCOMPARE(iconThemeName(info.hIcon()), icon);
}

void TestCFileInfo::wildcardsAreLiteral()
{
    TestTree tree;
    tree.create({QStringLiteral("Holiday1.jpg")});

    CFileInfo pattern;
    pattern.setFullPathName(tree.root() + QStringLiteral("/Holiday*.jpg"));
    QVERIFY(!pattern.FileExists());
    QCOMPARE(pattern.FullPathName(), tree.root() + QStringLiteral("/Holiday*.jpg"));

    tree.create({QStringLiteral("Holiday?.jpg")});
    CFileInfo literal;
    literal.setFullPathName(tree.root() + QStringLiteral("/holiday?.JPG"));
    QVERIFY(literal.FileExists());
    QCOMPARE(literal.FileName(), QStringLiteral("Holiday?.jpg"));
}

void TestCFileInfo::extensionsAndTypeNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("typeName");
    QTest::newRow("only the last extension counts")
        << QStringLiteral("archive.tar.gz") << QStringLiteral("gz") << QString();
    QTest::newRow("no extension, unknown type")
        << QStringLiteral("QZXWVU") << QString() << QStringLiteral("File");
    QTest::newRow("unknown extension")
        << QStringLiteral("data.qzx") << QStringLiteral("qzx") << QStringLiteral("QZX File");
    QTest::newRow("known type") << QStringLiteral("photo.JPG") << QStringLiteral("JPG")
                                << QStringLiteral("JPEG image");
}

void TestCFileInfo::extensionsAndTypeNames()
{
    QFETCH(QString, name);
    QFETCH(QString, extension);
    QFETCH(QString, typeName);

    TestTree tree;
    tree.create({name});
    CFileInfo info;
    info.setFullPathName(tree.path(name));
    QVERIFY(info.FileExists());
    QCOMPARE(info.FileExtension(), extension);
    if (!typeName.isEmpty())
        QCOMPARE(info.TypeName(), typeName);
    QVERIFY(!info.TypeName().isEmpty());
}

void TestCFileInfo::shortNames()
{
    TestTree tree;
    tree.create({QStringLiteral("notes.txt"), QStringLiteral("straße.txt")});

    CFileInfo info;
    info.setFullPathName(tree.path(QStringLiteral("notes.txt")));
    QCOMPARE(info.ShortName(), QStringLiteral("NOTES.TXT"));
    QCOMPARE(info.ShortPathName(), info.FullPathName());
    QCOMPARE(info.ShortPath(), info.FilePath());

    // Upper-casing never changes the length of a name.
    info.setFullPathName(tree.path(QStringLiteral("straße.txt")));
    QCOMPARE(info.ShortName(), QStringLiteral("STRAßE.TXT"));
    QCOMPARE(info.ShortPath(), info.FilePath());
}

void TestCFileInfo::sizeHalves_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint32>("low");
    QTest::addColumn<qint32>("high");
    QTest::newRow("3 GiB reads as a negative low half")
        << (qint64(3) << 30) << qint32(0xC0000000) << 0;
    QTest::newRow("5 GiB has a high half") << (qint64(5) << 30) << qint32(1 << 30) << 1;
}

void TestCFileInfo::sizeHalves()
{
    QFETCH(qint64, size);
    QFETCH(qint32, low);
    QFETCH(qint32, high);

    TestTree tree;
    tree.create({QStringLiteral("big.bin")}, QByteArray());
    QFile file(tree.path(QStringLiteral("big.bin")));
    QVERIFY(file.resize(size)); // sparse: no blocks are written

    CFileInfo info;
    info.setFullPathName(file.fileName());
    QCOMPARE(info.FileSize(), low);
    QCOMPARE(info.FileSizeHigh(), high);
    // A sparse file takes less room on disk than its size says.
    QVERIFY(qint64(quint32(info.CompressedFileSize()))
                + (qint64(info.CompressedFileSizeHigh()) << 32)
            < size);
}

void TestCFileInfo::emptyTextChangesNothing()
{
    TestTree tree;
    tree.create({QStringLiteral("a.txt")});
    CFileInfo info;
    info.setFullPathName(tree.path(QStringLiteral("a.txt")));
    const QString full = info.FullPathName();

    info.setFullPathName(QString());
    QCOMPARE(info.FullPathName(), full);
    QVERIFY(info.FileExists());

    const QString tooLong = QLatin1Char('/') + QString(5000, QLatin1Char('x'));
    info.setFullPathName(tooLong);
    QCOMPARE(info.FullPathName(), full);
    QVERIFY(info.FileExists());
}

void TestCFileInfo::iconLife()
{
    TestTree tree;
    tree.create({QStringLiteral("a.txt"), QStringLiteral("b.png")});
    const int before = liveIconCount();
    {
        CFileInfo info;
        info.setFullPathName(tree.path(QStringLiteral("a.txt")));
        const HICON first = info.hIcon();
        QVERIFY(first != 0);
        QCOMPARE(liveIconCount(), before + 1);

        info.setFullPathName(tree.path(QStringLiteral("b.png")));
        QVERIFY(info.hIcon() != first);
        QVERIFY(iconThemeName(first).isEmpty()); // the previous icon was released
        QCOMPARE(liveIconCount(), before + 1);

        info.Refresh();
        QCOMPARE(liveIconCount(), before + 1);
    }
    QCOMPARE(liveIconCount(), before);
}

void TestCFileInfo::timeRoundTrips()
{
    TestTree tree;
    tree.create({QStringLiteral("a.txt")});
    CFileInfo info;
    info.setFullPathName(tree.path(QStringLiteral("a.txt")));

    const double modified = DateSerial(2019, 7, 14) + TimeSerial(13, 45, 30);
    info.setModifyTime(modified);
    QCOMPARE(info.ModifyTime(), modified);

    const double accessed = DateSerial(2001, 2, 3) + TimeSerial(4, 5, 6);
    info.setLastAccessTime(accessed);
    QCOMPARE(info.LastAccessTime(), accessed);
    QCOMPARE(info.ModifyTime(), modified);

    // A fresh object reads what the disk holds.
    CFileInfo again;
    again.setFullPathName(tree.path(QStringLiteral("a.txt")));
    QCOMPARE(again.ModifyTime(), modified);
    QCOMPARE(again.LastAccessTime(), accessed);
}

void TestCFileInfo::localTimesFollowSummerTime_data()
{
    QTest::addColumn<qint64>("utc"); // seconds since 1970
    QTest::addColumn<double>("local");

    // Berlin is an hour ahead of UTC in winter and two in summer.
    QTest::newRow("winter time") << qint64(1'547'466'330)
                                 << DateSerial(2019, 1, 14) + TimeSerial(12, 45, 30);
    QTest::newRow("summer time") << qint64(1'563'104'730)
                                 << DateSerial(2019, 7, 14) + TimeSerial(13, 45, 30);
}

void TestCFileInfo::localTimesFollowSummerTime()
{
    QFETCH(qint64, utc);
    QFETCH(double, local);

    const QByteArray oldZone = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    ::tzset();
    const auto restore = qScopeGuard([&oldZone] {
        qputenv("TZ", oldZone);
        ::tzset();
    });

    TestTree tree;
    tree.create({QStringLiteral("read.txt"), QStringLiteral("written.txt")});
    const QByteArray read = QFile::encodeName(tree.path(QStringLiteral("read.txt")));
    const struct timespec times[2] = {{std::time_t(utc), 0}, {std::time_t(utc), 0}};
    QCOMPARE(::utimensat(AT_FDCWD, read.constData(), times, 0), 0);

    CFileInfo info;
    info.setFullPathName(QFile::decodeName(read));
    QCOMPARE(info.ModifyTime(), local);
    QCOMPARE(info.LastAccessTime(), local);

    // And back: a local time written lands on the disk as the moment it names.
    CFileInfo written;
    written.setFullPathName(tree.path(QStringLiteral("written.txt")));
    written.setModifyTime(local);
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(written.FullPathName()).constData(), &st), 0);
    QCOMPARE(qint64(st.st_mtime), utc);
    QCOMPARE(written.ModifyTime(), local);
}

void TestCFileInfo::creationTimeIsRefused()
{
    TestTree tree;
    tree.create({QStringLiteral("a.txt")});
    CFileInfo info;
    info.setFullPathName(tree.path(QStringLiteral("a.txt")));
    const double created = info.CreationTime();
    const double modified = info.ModifyTime();

    info.setCreationTime(DateSerial(2000, 1, 1));
    QCOMPARE(info.CreationTime(), created);
    QCOMPARE(info.ModifyTime(), modified);

    CFileInfo missing;
    missing.setFullPathName(tree.path(QStringLiteral("nope.txt")));
    missing.setModifyTime(DateSerial(2000, 1, 1));
    QCOMPARE(missing.ModifyTime(), 0.0);
}

void TestCFileInfo::timeBeyondTheDateRangeReadsAsNoDate()
{
    // tmpfs keeps such a time; ext4 clamps it to the year 2446.
    TestTree tree(QStringLiteral("/dev/shm"));
    tree.create({QStringLiteral("future.txt")});
    const QByteArray native = QFile::encodeName(tree.path(QStringLiteral("future.txt")));
    const struct timespec times[2] = {{0, UTIME_OMIT}, {std::time_t(300000000000LL), 0}};
    QCOMPARE(::utimensat(AT_FDCWD, native.constData(), times, 0), 0);

    CFileInfo info;
    info.setFullPathName(tree.path(QStringLiteral("future.txt")));
    QVERIFY(info.FileExists());
    QCOMPARE(info.ModifyTime(), 0.0);
    QCOMPARE(info.FileName(), QStringLiteral("future.txt"));
}

void TestCFileInfo::readOnlyFlagWords()
{
    TestTree tree;
    tree.create({QStringLiteral("a.txt")});
    CFileInfo info;
    info.setFullPathName(tree.path(QStringLiteral("a.txt")));
    QCOMPARE(info.Attributes(), 0x20);

    info.setAttrReadOnly(true);
    QCOMPARE(info.Attributes(), 0x21);
    QVERIFY(info.attrReadOnly());
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(info.FullPathName()).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0222, 0u);

    // A read-only file refuses time changes, whoever runs the program.
    const double modified = info.ModifyTime();
    info.setModifyTime(DateSerial(2000, 1, 1));
    QCOMPARE(info.ModifyTime(), modified);

    info.setAttrReadOnly(false);
    QCOMPARE(info.Attributes(), 0x20);
    QVERIFY(!info.attrReadOnly());
    QVERIFY(info.attrArchive());
}

void TestCFileInfo::unchangedAttributesDoNotTouchTheDisk()
{
    TestTree tree;
    tree.create({QStringLiteral("a.txt")});
    CFileInfo info;
    info.setFullPathName(tree.path(QStringLiteral("a.txt")));
    QCOMPARE(info.Attributes(), 0x20);

    // Someone else makes the file read-only; assigning the stored word again does nothing.
    const QByteArray native = QFile::encodeName(info.FullPathName());
    QCOMPARE(::chmod(native.constData(), 0444), 0);
    info.setAttributes(0x20);
    struct stat st;
    QCOMPARE(::stat(native.constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, 0444u);
    QCOMPARE(info.Attributes(), 0x20);
}

void TestCFileInfo::hiddenSystemAndArchiveFlags_data()
{
    QTest::addColumn<QString>("entry"); // a file, or a folder ending in "/"
    QTest::addColumn<QByteArray>("stored"); // the attribute it starts with; empty for none
    QTest::addColumn<int>("flag");
    QTest::addColumn<bool>("on");
    QTest::addColumn<int>("attributes"); // as read back
    QTest::addColumn<QByteArray>("after"); // the attribute then; empty for none

    QTest::newRow("hidden is set")
        << "a.txt" << QByteArray() << 0x2 << true << 0x22 << QByteArray("0x2");
    QTest::newRow("hidden is cleared")
        << "a.txt" << QByteArray("0x2") << 0x2 << false << 0x20 << QByteArray();
    QTest::newRow("hidden joins system")
        << "a.txt" << QByteArray("0x4") << 0x2 << true << 0x26 << QByteArray("0x6");
    QTest::newRow("a dot file is shown again")
        << ".a.txt" << QByteArray() << 0x2 << false << 0x20 << QByteArray("0x0");
    QTest::newRow("system is set")
        << "a.txt" << QByteArray() << 0x4 << true << 0x24 << QByteArray("0x4");
    QTest::newRow("system is cleared, hidden stays")
        << "a.txt" << QByteArray("0x6") << 0x4 << false << 0x22 << QByteArray("0x2");
    // Every regular file counts as changed since its last backup, and a folder never does: the
    // archive flag reads back as the file system has it, and the other flags stay.
    QTest::newRow("archive stays on a file, hidden stays")
        << "a.txt" << QByteArray("0x2") << 0x20 << false << 0x22 << QByteArray("0x2");
    QTest::newRow("archive stays off a folder, hidden stays")
        << "dir/" << QByteArray("0x2") << 0x20 << true << 0x12 << QByteArray("0x2");
}

void TestCFileInfo::hiddenSystemAndArchiveFlags()
{
    QFETCH(QString, entry);
    QFETCH(QByteArray, stored);
    QFETCH(int, flag);
    QFETCH(bool, on);
    QFETCH(int, attributes);
    QFETCH(QByteArray, after);

    TestTree tree;
    tree.create({entry});
    QString name = entry;
    if (name.endsWith(u'/'))
        name.chop(1);
    const QByteArray native = QFile::encodeName(tree.path(name));
    const auto attribute = [&native]() -> QByteArray {
        char buffer[64];
        const ssize_t length = ::lgetxattr(native.constData(), "user.DOSATTRIB", buffer, 64);
        return length < 0 ? QByteArray() : QByteArray(buffer, int(length));
    };
    const QByteArray probe = stored.isEmpty() ? QByteArray("0x0") : stored;
    if (::lsetxattr(native.constData(), "user.DOSATTRIB", probe.constData(), size_t(probe.size()),
                    0)
        != 0)
        QSKIP("the temporary folder's file system keeps no user attributes");
    if (stored.isEmpty())
        QCOMPARE(::lremovexattr(native.constData(), "user.DOSATTRIB"), 0);

    CFileInfo info;
    info.setFullPathName(tree.path(name));
    QVERIFY(info.FileExists());
    switch (flag) {
    case 0x2:
        info.setAttrHidden(on);
        QCOMPARE(info.attrHidden(), bool(attributes & 0x2));
        break;
    case 0x4:
        info.setAttrSystem(on);
        QCOMPARE(info.attrSystem(), bool(attributes & 0x4));
        break;
    default:
        info.setAttrArchive(on);
        QCOMPARE(info.attrArchive(), bool(attributes & 0x20));
    }
    QCOMPARE(info.Attributes(), attributes);
    QCOMPARE(attribute(), after);
}

void TestCFileInfo::flagsWithoutEffect()
{
    TestTree tree;
    tree.create({QStringLiteral("a.txt")});
    CFileInfo info;
    info.setFullPathName(tree.path(QStringLiteral("a.txt")));
    info.setAttrCompressed(true);
    info.setAttrTemporary(true);
    QCOMPARE(info.Attributes(), 0x20);
    QVERIFY(!info.attrCompressed());
    QVERIFY(!info.attrTemporary());

    CFileInfo missing;
    missing.setFullPathName(tree.path(QStringLiteral("nope.txt")));
    missing.setAttrReadOnly(true);
    QCOMPARE(missing.Attributes(), 0);
}

void TestCFileInfo::formatFileSize_data()
{
    QTest::addColumn<qint32>("size");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0 << QStringLiteral("0 bytes");
    QTest::newRow("negative") << -5 << QStringLiteral("-5 bytes");
    QTest::newRow("grouped bytes") << 1023 << QStringLiteral("1,023 bytes");
    QTest::newRow("two decimals") << 1536 << QStringLiteral("1.50KB (1,536 bytes)");
    QTest::newRow("a tie rounds away from zero") << 1152 << QStringLiteral("1.13KB (1,152 bytes)");
    QTest::newRow("rounds up into the next band")
        << 10239 << QStringLiteral("10.00KB (10,239 bytes)");
    QTest::newRow("one decimal from k 10") << 10240 << QStringLiteral("10.0KB (10,240 bytes)");
    QTest::newRow("one decimal past k 10") << 10241 << QStringLiteral("10.0KB (10,241 bytes)");
    QTest::newRow("one decimal up to k 99") << 102399 << QStringLiteral("100.0KB (102,399 bytes)");
    QTest::newRow("no decimals from k 100") << 102400 << QStringLiteral("100KB (102,400 bytes)");
    QTest::newRow("no decimals past k 100") << 102401 << QStringLiteral("100KB (102,401 bytes)");
    QTest::newRow("one decimal") << 51200 << QStringLiteral("50.0KB (51,200 bytes)");
    QTest::newRow("whole kilobytes") << 512000 << QStringLiteral("500KB (512,000 bytes)");
    QTest::newRow("megabytes start at k 1000")
        << 1024000 << QStringLiteral("0.98MB (1,024,000 bytes)");
    QTest::newRow("two decimals up to k 9999")
        << 10239999 << QStringLiteral("9.77MB (10,239,999 bytes)");
    QTest::newRow("one decimal from k 10000")
        << 10240000 << QStringLiteral("9.8MB (10,240,000 bytes)");
    QTest::newRow("one decimal up to k 99999")
        << 102399999 << QStringLiteral("97.7MB (102,399,999 bytes)");
    QTest::newRow("no decimals from k 100000")
        << 102400000 << QStringLiteral("98MB (102,400,000 bytes)");
    QTest::newRow("whole megabytes") << 209715200 << QStringLiteral("200MB (209,715,200 bytes)");
    QTest::newRow("megabytes up to k 999999")
        << 1023999999 << QStringLiteral("977MB (1,023,999,999 bytes)");
    QTest::newRow("gigabytes from k 1000000")
        << 1024000000 << QStringLiteral("0.95GB (1,024,000,000 bytes)");
    QTest::newRow("gigabytes past k 1000000")
        << 1024000001 << QStringLiteral("0.95GB (1,024,000,001 bytes)");
    QTest::newRow("largest size") << 2147483647 << QStringLiteral("2.00GB (2,147,483,647 bytes)");
}

void TestCFileInfo::formatFileSize()
{
    QFETCH(qint32, size);
    QFETCH(QString, text);
    CFileInfo info;
    QCOMPARE(info.FormatFileSize(size), text);
}

void TestCFileInfo::formatFileDate()
{
    CFileInfo info;
    const double date = DateSerial(2024, 3, 5) + TimeSerial(14, 7, 9);
    QCOMPARE(info.FormatFileDate(date), QStringLiteral("Tuesday, March 5, 2024 2:07:09 PM"));
}

QTEST_GUILESS_MAIN(TestCFileInfo)
#include "tst_cfileinfo.moc"
