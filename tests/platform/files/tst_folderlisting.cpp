#include "platform/files/directoryindex.h"
#include "platform/files/folderlisting.h"
#include "platform/files/syscalls.h"
#include "support/testtree.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <cerrno>

using namespace platform;
using namespace Qt::StringLiterals;

namespace {

// The rows as a view reads them.
QStringList rows(const FolderListing &listing)
{
    QStringList texts;
    for (int row = 0; row < listing.rowCount(); ++row)
        texts << listing.data(listing.index(row), Qt::DisplayRole).toString();
    return texts;
}

} // namespace

class tst_FolderListing : public QObject
{
    Q_OBJECT

private slots:
    void listsTheFolderSortedWithoutRegardToCase();
    void patternPieces_data();
    void patternPieces();
    void refusedPatternChangesNothing_data();
    void refusedPatternChangesNothing();
    void failureIsSignalledWithItsReason_data();
    void failureIsSignalledWithItsReason();
    void readingAgainSeesOtherProgramsChanges();
    void twoListingsKeepTheirOwnReadings();
};

void tst_FolderListing::listsTheFolderSortedWithoutRegardToCase()
{
    TestTree tree;
    tree.create({u"b.txt"_s, u"A.txt"_s, u"c.TXT"_s, u"sub/"_s, u".hidden"_s});
    DirectoryIndex index;
    FolderListing listing(index);
    QCOMPARE(listing.folder(), QString());
    QCOMPARE(listing.rowCount(), 0);
    QSignalSpy resets(&listing, &QAbstractItemModel::modelReset);
    QSignalSpy failures(&listing, &FolderListing::listingFailed);

    QVERIFY(listing.setFolder(tree.root() + u"//"_s));
    const QStringList expected{u"A.txt"_s, u"b.txt"_s, u"c.TXT"_s};
    QCOMPARE(listing.folder(), tree.root());
    QCOMPARE(listing.names(), expected);
    QCOMPARE(rows(listing), expected);
    QCOMPARE(listing.flags(listing.index(0)),
             Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren);
    QCOMPARE(listing.data(listing.index(3), Qt::DisplayRole), QVariant());
    QCOMPARE(resets.size(), 1);
    QCOMPARE(failures.size(), 0);
    // The free function lists the same.
    QCOMPARE(listedFiles(tree.root(), u"*.*"_s).value_or(QStringList()), expected);
    QVERIFY(!listedFiles(tree.path(u"missing"_s), u"*.*"_s));
}

void tst_FolderListing::patternPieces_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("one piece, case ignored") << u"*.jpg"_s << QStringList{u"a.JPG"_s, u"b.jpg"_s};
    QTest::newRow("pieces joined by semicolon, blanks trimmed")
        << u" *.png ;  *.txt "_s << QStringList{u"c.png"_s, u"d.txt"_s};
    QTest::newRow("empty pieces are skipped") << u";*.png;;"_s << QStringList{u"c.png"_s};
    QTest::newRow("a name matching two pieces is listed once")
        << u"?.jpg;*.JPG"_s << QStringList{u"a.JPG"_s, u"b.jpg"_s};
    QTest::newRow("star dot lists names without extension") << u"*."_s << QStringList{u"README"_s};
    QTest::newRow("star lists every file")
        << u"*"_s << QStringList{u"a.JPG"_s, u"b.jpg"_s, u"c.png"_s, u"d.txt"_s, u"README"_s};
    QTest::newRow("only separators and blanks list nothing") << u" ; ;"_s << QStringList();
}

void tst_FolderListing::patternPieces()
{
    QFETCH(QString, pattern);
    QFETCH(QStringList, expected);
    TestTree tree;
    tree.create({u"a.JPG"_s, u"b.jpg"_s, u"c.png"_s, u"d.txt"_s, u"README"_s});
    DirectoryIndex index;
    FolderListing listing(index);
    QVERIFY(listing.setFolder(tree.root()));
    QSignalSpy resets(&listing, &QAbstractItemModel::modelReset);

    QVERIFY(listing.setPattern(pattern));
    QCOMPARE(listing.pattern(), pattern);
    QCOMPARE(listing.names(), expected);
    QCOMPARE(resets.size(), 1);
    // The free function agrees.
    QCOMPARE(listedFiles(tree.root(), pattern).value_or(QStringList{u"(none)"_s}), expected);
}

void tst_FolderListing::refusedPatternChangesNothing_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::newRow("a folder separator") << u"sub/*.png"_s;
    QTest::newRow("a NUL") << u"a\0b"_s;
}

void tst_FolderListing::refusedPatternChangesNothing()
{
    QFETCH(QString, pattern);
    TestTree tree;
    tree.create({u"a.txt"_s, u"b.png"_s, u"sub/c.png"_s});
    DirectoryIndex index;
    FolderListing listing(index);
    QVERIFY(listing.setFolder(tree.root()));
    QVERIFY(listing.setPattern(u"*.txt"_s));
    QSignalSpy resets(&listing, &QAbstractItemModel::modelReset);
    QSignalSpy failures(&listing, &FolderListing::listingFailed);

    QCOMPARE(listing.setPattern(pattern).code(), EINVAL);
    QCOMPARE(failures.size(), 1);
    QCOMPARE(failures.at(0).at(0).toString(), tree.root());
    QCOMPARE(failures.at(0).at(1).value<FileResult>().code(), EINVAL);
    QCOMPARE(resets.size(), 0);
    QCOMPARE(listing.pattern(), u"*.txt"_s);
    QCOMPARE(listing.names(), QStringList{u"a.txt"_s});
}

void tst_FolderListing::failureIsSignalledWithItsReason_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("reason");
    QTest::addColumn<bool>("empties");

    // A new folder that cannot be listed changes nothing; the folder shown that can no longer be
    // listed empties the listing at its next reading.
    QTest::newRow("choosing a folder that is not there") << u"choose missing"_s << ENOENT << false;
    QTest::newRow("choosing a file") << u"choose file"_s << ENOTDIR << false;
    QTest::newRow("choosing a folder the system cannot open")
        << u"choose, opening fails"_s << EIO << false;
    QTest::newRow("a new pattern over a folder that went away")
        << u"pattern after removal"_s << ENOENT << false;
    QTest::newRow("reading again a folder that went away")
        << u"refresh after removal"_s << ENOENT << true;
    QTest::newRow("reading again a folder whose entries cannot be read")
        << u"refresh, reading fails"_s << EIO << true;
}

void tst_FolderListing::failureIsSignalledWithItsReason()
{
    QFETCH(QString, how);
    QFETCH(int, reason);
    QFETCH(bool, empties);
    TestTree tree;
    tree.create({u"sub/a.txt"_s, u"sub/b.txt"_s, u"other/c.txt"_s, u"file.txt"_s});
    const QString sub = tree.path(u"sub"_s);
    DirectoryIndex index;
    FolderListing listing(index);
    QVERIFY(listing.setFolder(sub));
    const QStringList before{u"a.txt"_s, u"b.txt"_s};
    QCOMPARE(listing.names(), before);
    QSignalSpy resets(&listing, &QAbstractItemModel::modelReset);
    QSignalSpy failures(&listing, &FolderListing::listingFailed);

    const auto removeSub = [&] { QVERIFY(QDir(sub).removeRecursively()); };
    QString tried = sub;
    FileResult result;
    if (how == u"choose missing"_s) {
        tried = tree.path(u"missing"_s);
        result = listing.setFolder(tried);
    } else if (how == u"choose file"_s) {
        tried = tree.path(u"file.txt"_s);
        result = listing.setFolder(tried);
    } else if (how == u"choose, opening fails"_s) {
        tried = tree.path(u"other"_s);
        sys::faults::arm(sys::SysCall::ReadDir, 1, EIO);
        result = listing.setFolder(tried);
        sys::faults::disarm();
    } else if (how == u"pattern after removal"_s) {
        removeSub();
        result = listing.setPattern(u"a*"_s);
    } else if (how == u"refresh after removal"_s) {
        removeSub();
        result = listing.refresh();
    } else {
        // The folder changed, so it is read again, and that reading fails.
        tree.create({u"sub/new.txt"_s});
        sys::faults::arm(sys::SysCall::ReadDir, 2, EIO, true);
        result = listing.refresh();
        sys::faults::disarm();
    }

    QCOMPARE(result.code(), reason);
    QCOMPARE(failures.size(), 1);
    QCOMPARE(failures.at(0).at(0).toString(), tried);
    QCOMPARE(failures.at(0).at(1).value<FileResult>().code(), reason);
    QVERIFY(!failures.at(0).at(1).value<FileResult>().message().isEmpty());
    QCOMPARE(listing.folder(), sub);
    QCOMPARE(listing.pattern(), u"*.*"_s);
    QCOMPARE(listing.names(), empties ? QStringList() : before);
    QCOMPARE(listing.rowCount(), int(listing.names().size()));
    QCOMPARE(resets.size(), empties ? 1 : 0);
}

void tst_FolderListing::readingAgainSeesOtherProgramsChanges()
{
    TestTree tree;
    tree.create({u"b.jpg"_s, u"c.jpg"_s, u"notes.txt"_s});
    DirectoryIndex index;
    FolderListing listing(index);
    QVERIFY(listing.setFolder(tree.root()));
    QVERIFY(listing.setPattern(u"*.jpg"_s));

    tree.create({u"a.jpg"_s});
    QVERIFY(QFile::remove(tree.path(u"c.jpg"_s)));
    QVERIFY(listing.refresh());
    QCOMPARE(listing.names(), (QStringList{u"a.jpg"_s, u"b.jpg"_s}));

    // A new pattern filters the names kept from the reading, but not once the folder changed.
    tree.create({u"d.txt"_s});
    QVERIFY(listing.setPattern(u"*.txt"_s));
    QCOMPARE(listing.names(), (QStringList{u"d.txt"_s, u"notes.txt"_s}));

    // A listing that starts on a folder reads it at once.
    const FolderListing started(index, tree.root());
    QCOMPARE(started.folder(), tree.root());
    QCOMPARE(started.names(), (QStringList{u"a.jpg"_s, u"b.jpg"_s, u"d.txt"_s, u"notes.txt"_s}));
    const FolderListing nowhere(index, tree.path(u"missing"_s));
    QCOMPARE(nowhere.folder(), tree.path(u"missing"_s));
    QCOMPARE(nowhere.rowCount(), 0);
}

void tst_FolderListing::twoListingsKeepTheirOwnReadings()
{
    // Each listing keeps the sorted names of its own folder: a pattern that every name matches
    // gives the kept names themselves, so a listing whose reading another one replaced would
    // hand a list of its own again.
    TestTree tree;
    tree.create({u"x/b.txt"_s, u"x/a.png"_s, u"y/c.txt"_s, u"y/d.png"_s, u"y/e.png"_s});
    DirectoryIndex index;
    FolderListing first(index);
    FolderListing second(index);
    QVERIFY(first.setFolder(tree.path(u"x"_s)));
    const QStringList firstReading = first.names();
    QVERIFY(second.setFolder(tree.path(u"y"_s)));
    const QStringList secondReading = second.names();

    QVERIFY(second.setPattern(u"*.png"_s));
    QVERIFY(first.setPattern(u"*.txt"_s));
    QCOMPARE(first.names(), QStringList{u"b.txt"_s});
    QCOMPARE(second.names(), (QStringList{u"d.png"_s, u"e.png"_s}));
    QVERIFY(first.setPattern(u"*"_s));
    QVERIFY(second.setPattern(u"*.*"_s));
    QVERIFY(second.refresh());
    QVERIFY(first.refresh());

    QCOMPARE(first.names(), (QStringList{u"a.png"_s, u"b.txt"_s}));
    QCOMPARE(second.names(), (QStringList{u"c.txt"_s, u"d.png"_s, u"e.png"_s}));
    QVERIFY(first.names().isSharedWith(firstReading));
    QVERIFY(second.names().isSharedWith(secondReading));
}

QTEST_GUILESS_MAIN(tst_FolderListing)
#include "tst_folderlisting.moc"
