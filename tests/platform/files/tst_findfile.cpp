#include "platform/files/directoryindex.h"
#include "platform/files/fileops.h"
#include "platform/files/findfile.h"
#include "platform/files/pathname.h"
#include "support/specialentries.h"
#include "support/testtree.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace platform;
using namespace Qt::StringLiterals;

namespace {

// The stored name a lookup reports, or an empty text when it finds nothing.
QString foundName(const QString &path)
{
    const std::optional<FindData> data = FindFirstFileA(path);
    return data ? data->cFileName : QString();
}

QStringList sorted(QStringList names)
{
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

class TestFindFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void resolvesEveryComponent_data();
    void resolvesEveryComponent();
    void foldsAsciiLettersOnly_data();
    void foldsAsciiLettersOnly();
    void exactSpellingWins_data();
    void exactSpellingWins();
    void wildcardsAreLiteral_data();
    void wildcardsAreLiteral();
    void rootIsNotFound();
    void linksCountAsWhatTheyPointTo_data();
    void linksCountAsWhatTheyPointTo();
    void neitherFileNorFolderIsNeverEnumerated_data();
    void neitherFileNorFolderIsNeverEnumerated();
    void sameFolderByWhereThePathsLead_data();
    void sameFolderByWhereThePathsLead();
    void followsChangesByOthers();
    void takesOwnChangesWithoutTrustingThem();
    void keepsEveryNameThroughManyOwnRenames();
    void listingNamesOnlyTheEntryFound();
    void shortPathIsThePathAsGiven();
    void enumerates_data();
    void enumerates();
    void enumerationHonoursDosAttributes_data();
    void enumerationHonoursDosAttributes();
    void namesThatAreNotUtf8KeepTheirBytes();
};

void TestFindFile::init()
{
    programIndex().clear();
}

void TestFindFile::resolvesEveryComponent_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<QString>("stored"); // empty: not found
    QTest::addColumn<bool>("isFolder");

    QTest::newRow("exact spelling") << u"Photos/Trip/IMG_01.JPG"_s << u"IMG_01.JPG"_s << false;
    QTest::newRow("name in another case")
        << u"Photos/Trip/img_01.jpg"_s << u"IMG_01.JPG"_s << false;
    QTest::newRow("every component in another case")
        << u"PHOTOS/trip/Img_01.Jpg"_s << u"IMG_01.JPG"_s << false;
    QTest::newRow("folder in another case") << u"photos/TRIP"_s << u"Trip"_s << true;
    QTest::newRow("non-ASCII letters fold")
        << u"photos/\u00C9T\u00C9.TXT"_s << u"\u00e9t\u00e9.txt"_s << false;
    QTest::newRow("path is normalized first")
        << u"photos/./trip/../Notes.txt"_s << u"notes.txt"_s << false;
    // A trailing period or blank is part of the name, of a folder's as of a file's.
    QTest::newRow("trailing period names another file")
        << u"Photos/notes.txt."_s << QString() << false;
    QTest::newRow("trailing blank names another file")
        << u"Photos/notes.txt "_s << QString() << false;
    QTest::newRow("name with a trailing blank") << u"photos/X.JPG "_s << u"x.jpg "_s << false;
    QTest::newRow("folder with a trailing period is its own folder")
        << u"PHOTOS./notes.txt"_s << QString() << false;
    QTest::newRow("file in the folder with a trailing period")
        << u"photos./Dot.txt"_s << u"dot.txt"_s << false;
    QTest::newRow("missing name") << u"Photos/absent.txt"_s << QString() << false;
    QTest::newRow("missing folder") << u"Fotos/notes.txt"_s << QString() << false;
    QTest::newRow("file taken for a folder") << u"photos/notes.txt/x"_s << QString() << false;
    QTest::newRow("folder with a trailing separator") << u"photos/trip/"_s << QString() << false;
    QTest::newRow("sharp s is not double s") << u"photos/STRASSE"_s << QString() << false;
    QTest::newRow("k is not the Kelvin sign") << u"photos/\u212Aelvin"_s << QString() << false;
}

void TestFindFile::resolvesEveryComponent()
{
    QFETCH(QString, relative);
    QFETCH(QString, stored);
    QFETCH(bool, isFolder);

    TestTree tree;
    tree.create({u"Photos/Trip/IMG_01.JPG"_s, u"Photos/notes.txt"_s, u"Photos/\u00e9t\u00e9.txt"_s,
                 u"Photos/stra\u00dfe"_s, u"Photos/kelvin"_s, u"Photos/x.jpg "_s,
                 u"Photos./dot.txt"_s});
    const std::optional<FindData> data = FindFirstFileA(tree.path(relative));
    QCOMPARE(data.has_value(), !stored.isEmpty());
    // The stored name alone is found the same way.
    QCOMPARE(storedName(tree.path(relative)).value_or(QString()), stored);
    if (!data)
        return;
    QCOMPARE(data->cFileName, stored);
    QCOMPARE(bool(data->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY), isFolder);
    QVERIFY(data->cAlternateFileName.isEmpty());
}

void TestFindFile::foldsAsciiLettersOnly_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stored"); // empty: not found

    // Names longer and shorter than a few characters, and characters next to the letters.
    QTest::newRow("a long name in capitals") << u"ABCDEFGHIJK"_s << u"abcdefghijk"_s;
    QTest::newRow("a one-letter name") << u"Q"_s << u"q"_s;
    QTest::newRow("backquote and braces stay") << u"A`Z{.TXT"_s << u"a`z{.txt"_s;
    QTest::newRow("backquote is not at sign") << u"A@Z{.TXT"_s << QString();
    QTest::newRow("brace is not bracket") << u"A`Z[.TXT"_s << QString();
    QTest::newRow("letters beside accented ones")
        << u"MIXED\u00C9NAME.TXT"_s << u"Mixed\u00e9Name.txt"_s;
}

void TestFindFile::foldsAsciiLettersOnly()
{
    QFETCH(QString, name);
    QFETCH(QString, stored);

    TestTree tree;
    tree.create({u"abcdefghijk"_s, u"q"_s, u"a`z{.txt"_s, u"Mixed\u00e9Name.txt"_s});
    QCOMPARE(foundName(tree.path(name)), stored);
}

void TestFindFile::exactSpellingWins_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stored");

    QTest::newRow("exact lower case") << u"a.txt"_s << u"a.txt"_s;
    QTest::newRow("exact mixed case") << u"A.txt"_s << u"A.txt"_s;
    QTest::newRow("exact upper case") << u"A.TXT"_s << u"A.TXT"_s;
    QTest::newRow("no exact spelling takes the first in byte order") << u"a.TXT"_s << u"A.TXT"_s;
}

void TestFindFile::exactSpellingWins()
{
    QFETCH(QString, name);
    QFETCH(QString, stored);

    TestTree tree;
    tree.create({u"a.txt"_s, u"A.txt"_s, u"A.TXT"_s});
    QCOMPARE(foundName(tree.path(name)), stored);
    const QStringList variants = programIndex().variants(tree.root(), name);
    QCOMPARE(sorted(variants), QStringList({u"A.TXT"_s, u"A.txt"_s, u"a.txt"_s}));
}

void TestFindFile::wildcardsAreLiteral_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stored");

    QTest::newRow("star beside names it would match") << u"*.txt"_s << QString();
    QTest::newRow("question mark beside a name it would match") << u"a?.txt"_s << QString();
    QTest::newRow("star names the file called so") << u"a*.txt"_s << u"a*.txt"_s;
    QTest::newRow("star file in another case") << u"A*.TXT"_s << u"a*.txt"_s;
}

void TestFindFile::wildcardsAreLiteral()
{
    QFETCH(QString, name);
    QFETCH(QString, stored);

    TestTree tree;
    tree.create({u"ab.txt"_s, u"a.txt"_s, u"a*.txt"_s});
    QCOMPARE(foundName(tree.path(name)), stored);
}

void TestFindFile::rootIsNotFound()
{
    QCOMPARE(FindFirstFileA(u"/"_s), std::nullopt);
    QCOMPARE(FindFirstFileA(u"//"_s), std::nullopt);
    QCOMPARE(FindFirstFileA(QString()), std::nullopt);
}

void TestFindFile::linksCountAsWhatTheyPointTo_data()
{
    QTest::addColumn<QString>("asked"); // relative to the tree, in some letter case
    QTest::addColumn<QString>("stored"); // the name found
    QTest::addColumn<bool>("isFolder");
    QTest::addColumn<qint64>("size"); // -1: not looked at
    QTest::addColumn<int>("listedAs"); // 0 not listed, 1 listed as a file, 2 only with folders

    QTest::newRow("link to a folder is a folder") << u"LINK"_s << u"Link"_s << true << 0ll << 2;
    QTest::newRow("link to a file is a file of its target's size")
        << u"ALIAS.JPG"_s << u"alias.jpg"_s << false << 5ll << 1;
    QTest::newRow("dangling link is found but never listed")
        << u"Dangling.JPG"_s << u"dangling.jpg"_s << false << -1ll << 0;
    QTest::newRow("link to a link to a folder is a folder")
        << u"chain"_s << u"Chain"_s << true << 0ll << 2;
    QTest::newRow("file through a linked folder spelt in another case")
        << u"link/INSIDE.jpg"_s << u"inside.JPG"_s << false << 6ll << 1;
}

void TestFindFile::linksCountAsWhatTheyPointTo()
{
    QFETCH(QString, asked);
    QFETCH(QString, stored);
    QFETCH(bool, isFolder);
    QFETCH(qint64, size);
    QFETCH(int, listedAs);

    TestTree tree;
    tree.create({u"Folder/"_s});
    tree.createFile(u"Folder/inside.JPG"_s, "inside");
    tree.createFile(u"photo.jpg"_s, "12345");
    QCOMPARE(::symlink("Folder", nativePath(tree.path(u"Link"_s)).constData()), 0);
    QCOMPARE(::symlink("Link", nativePath(tree.path(u"Chain"_s)).constData()), 0);
    QCOMPARE(::symlink("photo.jpg", nativePath(tree.path(u"alias.jpg"_s)).constData()), 0);
    QCOMPARE(::symlink("missing", nativePath(tree.path(u"dangling.jpg"_s)).constData()), 0);

    const std::optional<FindData> data = FindFirstFileA(tree.path(asked));
    QVERIFY(data);
    QCOMPARE(data->cFileName, stored);
    QCOMPARE(storedName(tree.path(asked)), std::optional<QString>(stored));
    QCOMPARE(bool(data->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY), isFolder);
    if (size >= 0)
        QCOMPARE(qint64(data->nFileSizeLow), size);

    const qsizetype slash = asked.lastIndexOf(u'/');
    const QString folderPattern = tree.path(asked.left(slash + 1) + u'*');
    QCOMPARE(Dir(folderPattern).contains(stored), listedAs == 1);
    QCOMPARE(Dir(folderPattern, FILE_ATTRIBUTE_DIRECTORY).contains(stored), listedAs != 0);

    // The index answers for the entry by the name the listing holds.
    const QString folder = slash < 0 ? tree.root() : tree.path(u"Link"_s);
    const std::optional<bool> listed = programIndex().listedAsFolder(folder, stored);
    QCOMPARE(listed, listedAs == 0 ? std::nullopt : std::optional<bool>(isFolder));
}

void TestFindFile::neitherFileNorFolderIsNeverEnumerated_data()
{
    QTest::addColumn<QString>("kind");

    QTest::newRow("a FIFO") << u"fifo"_s;
    QTest::newRow("a socket") << u"socket"_s;
    QTest::newRow("a link to a device") << u"device link"_s;
    QTest::newRow("a link to a FIFO") << u"fifo link"_s;
}

void TestFindFile::neitherFileNorFolderIsNeverEnumerated()
{
    QFETCH(QString, kind);

    TestTree tree;
    tree.create({u"a.jpg"_s, u"Sub/"_s});
    const QString entry = tree.path(u"special.jpg"_s);
    bool made = false;
    if (kind == u"fifo")
        made = special::makeFifo(entry);
    else if (kind == u"socket")
        made = special::makeSocket(entry);
    else if (kind == u"device link")
        made = special::makeLink("/dev/null", entry);
    else if (kind == u"fifo link")
        made = special::makeFifo(tree.path(u"pipe"_s)) && special::makeLink("pipe", entry);
    QVERIFY(made);

    // Found under its name, as any entry is, but never among the files or folders of a listing.
    QCOMPARE(foundName(tree.path(u"SPECIAL.JPG"_s)), u"special.jpg"_s);
    QCOMPARE(sorted(Dir(tree.path(u"*"_s))), QStringList{u"a.jpg"_s});
    QCOMPARE(sorted(Dir(tree.path(u"*.*"_s), FILE_ATTRIBUTE_DIRECTORY)),
             (QStringList{u"Sub"_s, u"a.jpg"_s}));
}

void TestFindFile::sameFolderByWhereThePathsLead_data()
{
    QTest::addColumn<QString>("other"); // relative to the tree, beside "Photos"
    QTest::addColumn<bool>("same");

    QTest::newRow("the same spelling") << u"Photos"_s << true;
    QTest::newRow("another letter case") << u"PHOTOS"_s << true;
    QTest::newRow("through a link") << u"Link"_s << true;
    QTest::newRow("a folder below") << u"Photos/Sub"_s << false;
    QTest::newRow("another folder") << u"Other"_s << false;
    QTest::newRow("a file of that name") << u"Photos.jpg"_s << false;
    QTest::newRow("a folder that is not there") << u"Gone"_s << false;
}

void TestFindFile::sameFolderByWhereThePathsLead()
{
    QFETCH(QString, other);
    QFETCH(bool, same);

    TestTree tree;
    tree.create({u"Photos/Sub/"_s, u"Other/"_s, u"Photos.jpg"_s});
    QVERIFY(special::makeLink("Photos", tree.path(u"Link"_s)));
    const std::optional<QString> full = GetFullPathNameA(tree.path(other));
    QVERIFY(full);
    QCOMPARE(sameFolder(tree.path(u"Photos"_s), *full), same);
    QCOMPARE(sameFolder(*full, tree.path(u"Photos"_s)), same);
}

void TestFindFile::followsChangesByOthers()
{
    TestTree tree;
    tree.create({u"dir/a.txt"_s});
    const QString dir = tree.path(u"dir"_s);
    QCOMPARE(foundName(tree.path(u"dir/A.TXT"_s)), u"a.txt"_s);

    // Changes made behind the index's back, right after it was read.
    tree.create({u"dir/B.txt"_s});
    QCOMPARE(foundName(tree.path(u"dir/b.TXT"_s)), u"B.txt"_s);
    QVERIFY(QFile::remove(tree.path(u"dir/a.txt"_s)));
    QCOMPARE(foundName(tree.path(u"dir/A.TXT"_s)), QString());
    QVERIFY(QFile::rename(tree.path(u"dir/B.txt"_s), tree.path(u"dir/b.TXT"_s)));
    QCOMPARE(foundName(tree.path(u"dir/B.txt"_s)), u"b.TXT"_s);
    QCOMPARE(programIndex().entries(dir), QStringList({u"b.TXT"_s}));

    // The folder itself replaced by another one of the same name.
    QVERIFY(QFile::rename(dir, tree.path(u"old"_s)));
    tree.create({u"dir/C.txt"_s});
    QCOMPARE(programIndex().find(dir, u"b.txt"_s), std::nullopt);
    QCOMPARE(foundName(tree.path(u"DIR/c.txt"_s)), u"C.txt"_s);
}

void TestFindFile::takesOwnChangesWithoutTrustingThem()
{
    TestTree tree;
    tree.create({u"dir/a.txt"_s});
    const QString dir = tree.path(u"dir"_s);
    DirectoryIndex &index = programIndex();
    QCOMPARE(index.find(dir, u"A.TXT"_s), std::optional<QString>(u"a.txt"_s));

    // A change of our own, announced: the index takes it over.
    QVERIFY(QFile::rename(tree.path(u"dir/a.txt"_s), tree.path(u"dir/Renamed.txt"_s)));
    index.noteRemoved(dir, u"a.txt"_s);
    index.noteAdded(dir, u"Renamed.txt"_s);
    QCOMPARE(index.find(dir, u"a.txt"_s), std::nullopt);
    QCOMPARE(index.find(dir, u"renamed.TXT"_s), std::optional<QString>(u"Renamed.txt"_s));
    QCOMPARE(foundName(tree.path(u"dir/RENAMED.txt"_s)), u"Renamed.txt"_s);

    // The index believes an announcement without reading the folder again...
    index.noteAdded(dir, u"Ghost.txt"_s);
    QCOMPARE(index.find(dir, u"ghost.txt"_s), std::optional<QString>(u"Ghost.txt"_s));
    // ...but a lookup checks the entry on disk, and then reads the folder again.
    QCOMPARE(FindFirstFileA(tree.path(u"dir/ghost.txt"_s)), std::nullopt);
    QCOMPARE(index.find(dir, u"ghost.txt"_s), std::nullopt);
    // A wrong spelling in the index is corrected the same way, within the one lookup.
    index.noteRemoved(dir, u"Renamed.txt"_s);
    index.noteAdded(dir, u"RENAMED.TXT"_s);
    QCOMPARE(foundName(tree.path(u"dir/renamed.txt"_s)), u"Renamed.txt"_s);

    // Folders without an index ignore announcements.
    index.noteAdded(tree.root(), u"Other.txt"_s);
    QCOMPARE(index.find(tree.root(), u"other.txt"_s), std::nullopt);
}

void TestFindFile::keepsEveryNameThroughManyOwnRenames()
{
    // Thousands of the program's own renames in one indexed folder, to names of many lengths and
    // back to names given up before: the index, never read again, finds exactly the folder's
    // names (the table's slots fill their gaps and its text is moved together on the way).
    TestTree tree;
    const QString folder = tree.root();
    QStringList current;
    for (int i = 0; i < 3000; ++i)
        current << u"f%1.txt"_s.arg(i);
    tree.create(current);
    DirectoryIndex index;
    QCOMPARE(index.find(folder, current.first()), current.first());
    const quint64 generation = index.generation(folder);

    QRandomGenerator random(20261225);
    QStringList gone;
    for (int step = 0; step < 12000; ++step) {
        const qsizetype k = random.bounded(qsizetype(current.size()));
        const QString to = step % 4 == 0 && !gone.isEmpty()
            ? gone.takeAt(random.bounded(qsizetype(gone.size())))
            : u"g%1%2"_s.arg(step).arg(QString(random.bounded(60), u'x'));
        QVERIFY(moveEntry(index, {folder, current[k]}, {folder, to}).ok());
        gone << std::exchange(current[k], to);
    }

    QCOMPARE(index.generation(folder), generation);
    for (const QString &name : std::as_const(current))
        QCOMPARE(index.find(folder, name), name);
    for (const QString &name : std::as_const(gone))
        QCOMPARE(index.find(folder, name), std::nullopt);
    QCOMPARE(sorted(index.entries(folder)), sorted(current));
    QCOMPARE(sorted(index.entries(folder)), sorted(QDir(folder).entryList(QDir::Files)));
}

void TestFindFile::listingNamesOnlyTheEntryFound()
{
    TestTree tree;
    tree.create({u"other/a.txt"_s, u"other/A.txt"_s, u"same/a.txt"_s});
    const QString other = tree.path(u"other"_s);
    const QString same = tree.path(u"same"_s);
    QCOMPARE(::link(nativePath(tree.path(u"same/a.txt"_s)).constData(),
                    nativePath(tree.path(u"same/A.txt"_s)).constData()),
             0);
    DirectoryIndex &index = programIndex();
    QVERIFY(index.find(other, u"a.txt"_s));
    QVERIFY(index.find(same, u"a.txt"_s));
    // Both indexes now wrongly believe that only "A.txt" is left.
    index.noteRemoved(other, u"a.txt"_s);
    index.noteRemoved(same, u"a.txt"_s);

    // The entry found on disk is another file than the listed spelling: the path as given.
    QCOMPARE(foundName(tree.path(u"other/a.txt"_s)), u"a.txt"_s);
    // The listed spelling is the same entry, as on a case-insensitive file system, where only
    // the listing knows the stored spelling.
    QCOMPARE(foundName(tree.path(u"same/a.txt"_s)), u"A.txt"_s);
}

void TestFindFile::shortPathIsThePathAsGiven()
{
    TestTree tree;
    tree.create({u"Long Name.text"_s});
    const QString given = tree.path(u"long name.TEXT"_s);
    QCOMPARE(GetShortPathNameA(given), std::optional<QString>(given));
    QCOMPARE(GetShortPathNameA(tree.path(u"absent"_s)), std::nullopt);
}

void TestFindFile::enumerates_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<quint32>("attributes");
    QTest::addColumn<QStringList>("expected");

    const QStringList plainFiles{u"Holiday001.JPG"_s, u"Holiday003.png"_s, u"README"_s, u"a.b.c"_s,
                                 u"holiday002.jpg"_s};
    const quint32 none = 0;
    const quint32 readOnlyArchive = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE;
    QTest::newRow("star dot star lists every plain file") << u"Pics/*.*"_s << none << plainFiles;
    QTest::newRow("read-only and archive change nothing")
        << u"Pics/*.*"_s << readOnlyArchive << plainFiles;
    QTest::newRow("extension in another case")
        << u"Pics/*.JPG"_s << none << QStringList{u"Holiday001.JPG"_s, u"holiday002.jpg"_s};
    QTest::newRow("star dot lists names without extension")
        << u"Pics/*."_s << none << QStringList{u"README"_s};
    QTest::newRow("stub and star before the extension")
        << u"Pics/HOLIDAY*.jpg"_s << none << QStringList{u"Holiday001.JPG"_s, u"holiday002.jpg"_s};
    QTest::newRow("question marks")
        << u"Pics/holiday00?.*"_s << none
        << QStringList{u"Holiday001.JPG"_s, u"Holiday003.png"_s, u"holiday002.jpg"_s};
    QTest::newRow("folder resolved in another case")
        << u"PICS/readme"_s << none << QStringList{u"README"_s};
    QTest::newRow("dot files are hidden")
        << u"Pics/*.jpg"_s << FILE_ATTRIBUTE_HIDDEN
        << QStringList{u".hidden.jpg"_s, u"Holiday001.JPG"_s, u"holiday002.jpg"_s};
    QTest::newRow("folders when asked for")
        << u"Pics/*.jpg"_s << FILE_ATTRIBUTE_DIRECTORY
        << QStringList{u"Holiday001.JPG"_s, u"Sub.jpg"_s, u"holiday002.jpg"_s};
    QTest::newRow("hidden folders need both bits")
        << u"Pics/.*"_s << (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN)
        << QStringList{u".git"_s, u".hidden.jpg"_s};
    QTest::newRow("no match") << u"Pics/*.gif"_s << none << QStringList();
    QTest::newRow("missing folder") << u"Fotos/*.*"_s << none << QStringList();
    QTest::newRow("trailing separator") << u"Pics/"_s << none << QStringList();
    QTest::newRow("folder with a trailing period is its own folder")
        << u"Pics./*.*"_s << none << QStringList{u"Holiday009.jpg"_s};
}

void TestFindFile::enumerates()
{
    QFETCH(QString, pattern);
    QFETCH(quint32, attributes);
    QFETCH(QStringList, expected);

    TestTree tree;
    tree.create({u"Pics/Holiday001.JPG"_s, u"Pics/holiday002.jpg"_s, u"Pics/Holiday003.png"_s,
                 u"Pics/README"_s, u"Pics/a.b.c"_s, u"Pics/.hidden.jpg"_s, u"Pics/Sub.jpg/"_s,
                 u"Pics/.git/"_s, u"Pics./Holiday009.jpg"_s});
    QCOMPARE(sorted(Dir(tree.path(pattern), attributes)), expected);
}

void TestFindFile::enumerationHonoursDosAttributes_data()
{
    QTest::addColumn<quint32>("attributes");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("hidden and system files are left out")
        << quint32(0) << QStringList{u".shown.jpg"_s, u"plain.jpg"_s};
    QTest::newRow("hidden asked for")
        << FILE_ATTRIBUTE_HIDDEN << QStringList{u".shown.jpg"_s, u"hidden.jpg"_s, u"plain.jpg"_s};
    QTest::newRow("system asked for")
        << FILE_ATTRIBUTE_SYSTEM << QStringList{u".shown.jpg"_s, u"plain.jpg"_s, u"system.jpg"_s};
    QTest::newRow("hidden system needs both")
        << (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)
        << QStringList{u".shown.jpg"_s, u"both.jpg"_s, u"hidden.jpg"_s, u"plain.jpg"_s,
                       u"system.jpg"_s};
}

void TestFindFile::enumerationHonoursDosAttributes()
{
    QFETCH(quint32, attributes);
    QFETCH(QStringList, expected);

    TestTree tree;
    const QStringList names{u"plain.jpg"_s, u"hidden.jpg"_s, u"system.jpg"_s, u"both.jpg"_s,
                            u".shown.jpg"_s};
    const QList<QByteArray> values{{}, "0x2", "0x4", "0x6", "0x0"};
    tree.create(names);
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (values[i].isEmpty())
            continue;
        // Samba appends a binary record after the text; only the text counts.
        const QByteArray value = values[i] + '\0' + "\x03\x00"_ba;
        if (::setxattr(nativePath(tree.path(names[i])).constData(), "user.DOSATTRIB",
                       value.constData(), size_t(value.size()), 0)
            != 0)
            QSKIP("the file system keeps no user extended attributes");
    }
    QCOMPARE(sorted(Dir(tree.path(u"*.jpg"_s), attributes)), expected);
}

// A name that is not UTF-8 is listed and found as text that gives its own bytes back, in any
// letter case of its letters.
void TestFindFile::namesThatAreNotUtf8KeepTheirBytes()
{
    TestTree tree;
    tree.create({u"Pics/"_s});
    const QByteArray folder = nativePath(tree.path(u"Pics"_s));
    for (const QByteArray &name : {"caf\xe9.jpg"_ba, "x.j\xe9g"_ba}) {
        const QByteArray path = folder + '/' + name;
        const int fd = ::open(path.constData(), O_CREAT | O_WRONLY, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
    }

    const QStringList listed = sorted(Dir(tree.path(u"Pics/*.*"_s), 0));
    QCOMPARE(listed.size(), 2);
    QCOMPARE(nativePath(listed[0]), "caf\xe9.jpg"_ba);
    QCOMPARE(nativePath(listed[1]), "x.j\xe9g"_ba);
    QCOMPARE(Dir(tree.path(u"Pics/*.jpg"_s), 0), QStringList{listed[0]});

    const std::optional<FindData> exact = FindFirstFileA(tree.path(u"Pics/"_s + listed[0]));
    QVERIFY(exact);
    QCOMPARE(exact->cFileName, listed[0]);
    const QString upper = u"CAF"_s + listed[0][3] + u".JPG"_s;
    const std::optional<FindData> other = FindFirstFileA(tree.path(u"PICS/"_s + upper));
    QVERIFY(other);
    QCOMPARE(other->cFileName, listed[0]);
}

QTEST_APPLESS_MAIN(TestFindFile)
#include "tst_findfile.moc"
