#include "platform/files/fileattributes.h"
#include "platform/files/filetimes.h"
#include "platform/files/pathname.h"
#include "support/testtree.h"

#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace platform;

namespace {

mode_t modeOf(const QString &path)
{
    struct stat st;
    return ::lstat(nativePath(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The stored attribute, or a null array when there is none.
QByteArray dosAttrib(const QString &path)
{
    char buffer[64];
    const ssize_t length
        = ::lgetxattr(nativePath(path).constData(), "user.DOSATTRIB", buffer, sizeof buffer);
    return length < 0 ? QByteArray() : QByteArray(buffer, int(length));
}

// Stores the attribute; false when the file system keeps no extended attributes.
bool setDosAttrib(const QString &path, const QByteArray &value)
{
    return ::lsetxattr(nativePath(path).constData(), "user.DOSATTRIB", value.constData(),
                       size_t(value.size()), 0)
        == 0;
}

} // namespace

class TestFileAttributes : public QObject
{
    Q_OBJECT

private slots:
    void attributeWord_data();
    void attributeWord();
    void missingPathHasNoAttributes();
    void findDataReportsSizesTimesAndName();
    void setAttributes_data();
    void setAttributes();
    void folderIgnoresReadOnly();
    void linkIsNeverChangedThroughItsTarget();
    void linkReadsAsWhatItPointsTo_data();
    void linkReadsAsWhatItPointsTo();
    void compressedSize_data();
    void compressedSize();
    void compressedSizeOfMissingPath();
};

void TestFileAttributes::attributeWord_data()
{
    QTest::addColumn<QString>("entry"); // a name ending in "/" makes a folder
    QTest::addColumn<int>("mode"); // 0 keeps the mode of creation
    QTest::addColumn<QByteArray>("xattr"); // null: none stored
    QTest::addColumn<quint32>("expected");

    const QByteArray none;
    QTest::newRow("plain file is archive") << "a.jpg" << 0 << none << 0x20u;
    QTest::newRow("no write bit is read-only") << "a.jpg" << 0444 << none << 0x21u;
    QTest::newRow("group write alone is not read-only") << "a.jpg" << 0460 << none << 0x20u;
    QTest::newRow("mode without any bit is read-only") << "a.jpg" << 01000 << none << 0x21u;
    QTest::newRow("dot name is hidden") << ".profile" << 0 << none << 0x22u;
    QTest::newRow("hex attribute hides") << "a.jpg" << 0 << QByteArray("0x2") << 0x22u;
    QTest::newRow("hex attribute marks system") << "a.jpg" << 0 << QByteArray("0x6") << 0x26u;
    QTest::newRow("hex attribute shows a dot file") << ".x" << 0 << QByteArray("0x0") << 0x20u;
    QTest::newRow("only hidden and system come from the attribute")
        << "a.jpg" << 0 << QByteArray("0x31") << 0x20u;
    QTest::newRow("attribute text ends at its NUL")
        << "a.jpg" << 0 << QByteArray("0x2\0\x03\x00\x11", 7) << 0x22u;
    QTest::newRow("attribute without hex text falls back to the name")
        << ".x" << 0 << QByteArray("\x03\x00\x11\x00", 4) << 0x22u;
    QTest::newRow("read-only and hidden together") << "a.jpg" << 0400 << QByteArray("0x2") << 0x23u;
    QTest::newRow("folder") << "sub/" << 0 << none << 0x10u;
    QTest::newRow("dot folder is hidden") << ".cache/" << 0 << none << 0x12u;
    QTest::newRow("folder without write bits is read-only") << "sub/" << 0555 << none << 0x11u;
}

void TestFileAttributes::attributeWord()
{
    QFETCH(QString, entry);
    QFETCH(int, mode);
    QFETCH(QByteArray, xattr);
    QFETCH(quint32, expected);

    TestTree tree;
    tree.create({entry});
    QString path = tree.path(entry);
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (!xattr.isNull() && !setDosAttrib(path, xattr))
        QSKIP("this file system keeps no extended attributes");
    if (mode)
        QCOMPARE(::chmod(nativePath(path).constData(), mode_t(mode)), 0);

    QCOMPARE(GetFileAttributesA(path), expected);
    const std::optional<FindData> data = readFindData(path, entry);
    QVERIFY(data);
    QCOMPARE(data->dwFileAttributes, expected);
}

void TestFileAttributes::missingPathHasNoAttributes()
{
    TestTree tree;
    QCOMPARE(GetFileAttributesA(tree.path(QStringLiteral("nothing.jpg"))), INVALID_FILE_ATTRIBUTES);
    QVERIFY(!readFindData(tree.path(QStringLiteral("nothing.jpg")), QString()));
}

void TestFileAttributes::findDataReportsSizesTimesAndName()
{
    TestTree tree;
    tree.create({QStringLiteral("Big.RAW"), QStringLiteral("sub/")});
    const QString path = tree.path(QStringLiteral("Big.RAW"));
    // 5 GiB + 7 bytes, sparse, so the high half is 1.
    QCOMPARE(::truncate(nativePath(path).constData(), (off_t(5) << 30) + 7), 0);
    const timespec times[2] = {{1'000'000'000, 250'000'000}, {1'100'000'000, 123'456'700}};
    QCOMPARE(::utimensat(AT_FDCWD, nativePath(path).constData(), times, 0), 0);

    const std::optional<FindData> data = readFindData(path, QStringLiteral("Big.RAW"));
    QVERIFY(data);
    QCOMPARE(data->nFileSizeHigh, 1u);
    QCOMPARE(data->nFileSizeLow, 0x40000007u);
    QCOMPARE(data->ftLastAccessTime, fileTimeFromTimespec(1'000'000'000, 250'000'000));
    QCOMPARE(data->ftLastWriteTime, fileTimeFromTimespec(1'100'000'000, 123'456'700));
    QCOMPARE(data->cFileName, QStringLiteral("Big.RAW"));
    QVERIFY(data->cAlternateFileName.isEmpty());
    // The birth time cannot be set: it is the moment of creation, or the write time where the
    // file system keeps none; either way it is a real time, not the epoch.
    QVERIFY(data->ftCreationTime.ticks > fileTimeFromTimespec(0, 0).ticks);

    // Without a stored name the entry's own name is reported; a folder has no size.
    const std::optional<FindData> folder = readFindData(tree.path(QStringLiteral("sub")), {});
    QVERIFY(folder);
    QCOMPARE(folder->cFileName, QStringLiteral("sub"));
    QCOMPARE(folder->nFileSizeLow, 0u);
    QCOMPARE(folder->nFileSizeHigh, 0u);
}

void TestFileAttributes::setAttributes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<quint32>("first");
    QTest::addColumn<quint32>("firstWord");
    QTest::addColumn<QByteArray>("firstXattr");
    QTest::addColumn<quint32>("second");
    QTest::addColumn<quint32>("secondWord");
    QTest::addColumn<QByteArray>("secondXattr");

    const QByteArray none;
    // Directory, archive and normal are derived, so passing them changes nothing.
    QTest::newRow("read-only set and cleared")
        << "a.jpg" << 0x1u << 0x21u << none << 0x20u << 0x20u << none;
    QTest::newRow("derived bits are ignored")
        << "a.jpg" << 0x81u << 0x21u << none << 0x30u << 0x20u << none;
    QTest::newRow("hidden set and cleared on a plain name")
        << "a.jpg" << 0x2u << 0x22u << QByteArray("0x2") << 0x0u << 0x20u << none;
    QTest::newRow("system set alone")
        << "a.jpg" << 0x4u << 0x24u << QByteArray("0x4") << 0x20u << 0x20u << none;
    QTest::newRow("dot file shown and hidden again")
        << ".x" << 0x0u << 0x20u << QByteArray("0x0") << 0x2u << 0x22u << none;
    QTest::newRow("hidden set on a file that stays read-only")
        << "a.jpg" << 0x1u << 0x21u << none << 0x3u << 0x23u << QByteArray("0x2");
    QTest::newRow("everything at once")
        << "a.jpg" << 0x7u << 0x27u << QByteArray("0x6") << 0x20u << 0x20u << none;
}

void TestFileAttributes::setAttributes()
{
    QFETCH(QString, name);
    QFETCH(quint32, first);
    QFETCH(quint32, firstWord);
    QFETCH(QByteArray, firstXattr);
    QFETCH(quint32, second);
    QFETCH(quint32, secondWord);
    QFETCH(QByteArray, secondXattr);

    TestTree tree;
    tree.create({name});
    const QString path = tree.path(name);
    QCOMPARE(::chmod(nativePath(path).constData(), 0664), 0);
    if (!setDosAttrib(path, "0x0")
        || ::lremovexattr(nativePath(path).constData(), "user.DOSATTRIB"))
        QSKIP("this file system keeps no extended attributes");

    QVERIFY(SetFileAttributesA(path, first));
    QCOMPARE(GetFileAttributesA(path), firstWord);
    QCOMPARE(dosAttrib(path), firstXattr);
    if (firstWord & FILE_ATTRIBUTE_READONLY)
        QCOMPARE(modeOf(path), mode_t(0444)); // every write bit goes

    QVERIFY(SetFileAttributesA(path, second));
    QCOMPARE(GetFileAttributesA(path), secondWord);
    QCOMPARE(dosAttrib(path), secondXattr);
    // Clearing read-only gives the owner write again, and only the owner.
    mode_t expected = 0664;
    if (secondWord & FILE_ATTRIBUTE_READONLY)
        expected = 0444;
    else if (firstWord & FILE_ATTRIBUTE_READONLY)
        expected = 0644;
    QCOMPARE(modeOf(path), expected);
}

void TestFileAttributes::folderIgnoresReadOnly()
{
    TestTree tree;
    tree.create({QStringLiteral("sub/")});
    const QString path = tree.path(QStringLiteral("sub"));
    const mode_t before = modeOf(path);
    QVERIFY(SetFileAttributesA(path, FILE_ATTRIBUTE_READONLY));
    QCOMPARE(modeOf(path), before);
    QCOMPARE(GetFileAttributesA(path), 0x10u);
    QVERIFY(!SetFileAttributesA(tree.path(QStringLiteral("missing")), 0));
}

void TestFileAttributes::linkIsNeverChangedThroughItsTarget()
{
    TestTree tree;
    tree.create({QStringLiteral("target.jpg")});
    const QString target = tree.path(QStringLiteral("target.jpg"));
    const QString link = tree.path(QStringLiteral("link.jpg"));
    QCOMPARE(::symlink(nativePath(target).constData(), nativePath(link).constData()), 0);
    const mode_t before = modeOf(target);

    // A link has neither a mode nor user attributes of its own to change: the calls fail, and
    // the file it points to keeps its mode and stays visible.
    QCOMPARE(GetFileAttributesA(link), 0x20u);
    QVERIFY(!SetFileAttributesA(link, FILE_ATTRIBUTE_READONLY));
    QVERIFY(!SetFileAttributesA(link, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));
    QCOMPARE(modeOf(target), before);
    QCOMPARE(GetFileAttributesA(target), 0x20u);
    QCOMPARE(GetFileAttributesA(link), 0x20u);
}

void TestFileAttributes::linkReadsAsWhatItPointsTo_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QByteArray>("target"); // what the link holds
    QTest::addColumn<quint32>("expected");
    QTest::addColumn<qint64>("size"); // -1: not looked at

    QTest::newRow("link to a folder is a folder") << "pics" << QByteArray("sub/") << 0x10u << 0ll;
    QTest::newRow("link to a file has the size of the file")
        << "alias.jpg" << QByteArray("photo.jpg") << 0x20u << 5ll;
    QTest::newRow("dot link to a folder is a hidden folder")
        << ".pics" << QByteArray("sub/") << 0x12u << 0ll;
    QTest::newRow("dangling link reads as the link itself")
        << "gone.jpg" << QByteArray("missing") << 0x20u << -1ll;
}

void TestFileAttributes::linkReadsAsWhatItPointsTo()
{
    QFETCH(QString, link);
    QFETCH(QByteArray, target);
    QFETCH(quint32, expected);
    QFETCH(qint64, size);

    TestTree tree;
    tree.create({QStringLiteral("sub/")});
    tree.createFile(QStringLiteral("photo.jpg"), "12345");
    const QString path = tree.path(link);
    QCOMPARE(::symlink(target.constData(), nativePath(path).constData()), 0);

    QCOMPARE(GetFileAttributesA(path), expected);
    const std::optional<FindData> data = readFindData(path, link);
    QVERIFY(data);
    QCOMPARE(data->dwFileAttributes, expected);
    QCOMPARE(data->cFileName, link);
    if (size < 0)
        return;
    QCOMPARE(qint64(data->nFileSizeLow), size);
    if (expected & FILE_ATTRIBUTE_DIRECTORY)
        return;
    quint32 high = 0xDEAD;
    QCOMPARE(qint64(GetCompressedFileSizeA(path, &high)), size);
    QCOMPARE(high, 0u);
}

void TestFileAttributes::compressedSize_data()
{
    QTest::addColumn<qint64>("length");
    QTest::addColumn<bool>("sparse");
    QTest::addColumn<quint32>("low");
    QTest::addColumn<quint32>("high");

    // A small file occupies a whole block, yet its size on disk is its size.
    QTest::newRow("small file reports its length") << qint64(5) << false << 5u << 0u;
    QTest::newRow("empty file") << qint64(0) << false << 0u << 0u;
    QTest::newRow("sparse file reports what is allocated") << qint64(1 << 20) << true << 0u << 0u;
}

void TestFileAttributes::compressedSize()
{
    QFETCH(qint64, length);
    QFETCH(bool, sparse);
    QFETCH(quint32, low);
    QFETCH(quint32, high);

    TestTree tree;
    const QString path = tree.path(QStringLiteral("f.bin"));
    if (sparse) {
        tree.create({QStringLiteral("f.bin")}, QByteArray());
        QCOMPARE(::truncate(nativePath(path).constData(), off_t(length)), 0);
    } else {
        tree.createFile(QStringLiteral("f.bin"), QByteArray(int(length), 'x'));
    }
    quint32 gotHigh = 0xDEAD;
    QCOMPARE(GetCompressedFileSizeA(path, &gotHigh), low);
    QCOMPARE(gotHigh, high);
}

void TestFileAttributes::compressedSizeOfMissingPath()
{
    TestTree tree;
    quint32 high = 0xDEAD;
    QCOMPARE(GetCompressedFileSizeA(tree.path(QStringLiteral("none")), &high), INVALID_FILE_SIZE);
    QCOMPARE(high, 0u);
}

QTEST_GUILESS_MAIN(TestFileAttributes)
#include "tst_fileattributes.moc"
