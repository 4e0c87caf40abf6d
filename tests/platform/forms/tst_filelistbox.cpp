#include "platform/files/fileops.h"
#include "platform/files/pathname.h"
#include "platform/forms/filelistbox.h"
#include "platform/forms/sendmessage.h"
#include "platform/runtime/vberror.h"
#include "support/specialentries.h"
#include "support/testtree.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QTest>

#include <cstdio>

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

QStringList entries(const FileListBox &list)
{
    QStringList names;
    for (qint32 i = 0; i < list.ListCount(); ++i)
        names << list.List(i);
    return names;
}

QList<qint32> selection(const FileListBox &list)
{
    QList<qint32> rows;
    for (qint32 i = 0; i < list.ListCount(); ++i) {
        if (list.Selected(i))
            rows << i;
    }
    return rows;
}

qint32 errorOf(const std::function<void()> &statement)
{
    try {
        statement();
    } catch (const VbError &error) {
        return error.Number();
    }
    return 0;
}

} // namespace

class tst_FileListBox : public QObject
{
    Q_OBJECT

private slots:
    void pattern_data();
    void pattern();
    void sortsWithoutRegardToCase();
    void sortsWithoutRegardToCaseInTheCLocale_data();
    void sortsWithoutRegardToCaseInTheCLocale();
    void leavesOutFoldersHiddenAndSystemFiles();
    void listsLinksAsWhatTheyPointTo_data();
    void listsLinksAsWhatTheyPointTo();
    void leavesOutWhatIsNeitherFileNorFolder();
    void pathThatCannotBeListedRaises76();
    void patternWithSlashRaises380();
    void refreshReadsTheFolderAgain();
    void maskChangeShowsEveryChangeOfTheFolder_data();
    void maskChangeShowsEveryChangeOfTheFolder();
    void refreshOfAVanishedFolderEmptiesTheList();
    void attributesReadAgainWhenTheFolderIsChosenAgain();
    void ctrlASelectsAllAndCtrlShiftADoesNot();
    void extendedSelectionWithClicks();
    void manyItemsSelectedInOneChange();
    void keyUpReportsKeyCodeAndShift();
    void doubleClickNamesTheFile();
    void indexesBeyond16Bits();
    void pathIsTheFolderNamed_data();
    void pathIsTheFolderNamed();
    void namesThatAreNotUtf8KeepTheirBytesAndShowTheMark();
};

void tst_FileListBox::pattern_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("expected");

    const QStringList all{QStringLiteral("a.JPG"), QStringLiteral("b.jpg"), QStringLiteral("c.png"),
                          QStringLiteral("d.txt"), QStringLiteral("README")};
    QTest::newRow("star dot star lists every file") << QStringLiteral("*.*") << all;
    QTest::newRow("extension ignores case")
        << QStringLiteral("*.jpg") << QStringList{QStringLiteral("a.JPG"), QStringLiteral("b.jpg")};
    QTest::newRow("pieces joined by semicolon, blanks trimmed")
        << QStringLiteral("*.png ;  *.txt")
        << QStringList{QStringLiteral("c.png"), QStringLiteral("d.txt")};
    QTest::newRow("empty pieces are skipped")
        << QStringLiteral(";*.png;;") << QStringList{QStringLiteral("c.png")};
    QTest::newRow("a file matching two pieces is listed once")
        << QStringLiteral("*.jpg;?.jpg")
        << QStringList{QStringLiteral("a.JPG"), QStringLiteral("b.jpg")};
    QTest::newRow("star dot lists names without extension")
        << QStringLiteral("*.") << QStringList{QStringLiteral("README")};
    QTest::newRow("nothing matches") << QStringLiteral("*.gif") << QStringList();
    QTest::newRow("only blanks lists nothing") << QStringLiteral("  ") << QStringList();
}

void tst_FileListBox::pattern()
{
    QFETCH(QString, pattern);
    QFETCH(QStringList, expected);
    TestTree tree;
    tree.create({QStringLiteral("a.JPG"), QStringLiteral("b.jpg"), QStringLiteral("c.png"),
                 QStringLiteral("d.txt"), QStringLiteral("README")});
    FileListBox list;
    list.setPath(tree.root());
    list.setPattern(pattern);
    QCOMPARE(entries(list), expected);
    QCOMPARE(list.Pattern(), pattern);
}

void tst_FileListBox::sortsWithoutRegardToCase()
{
    TestTree tree;
    tree.create({QStringLiteral("b.txt"), QStringLiteral("A.txt"), QStringLiteral("a.txt"),
                 QStringLiteral("C.txt"), QStringLiteral("file10.txt"), QStringLiteral("file9.txt"),
                 QStringLiteral("Ärger.txt"), QStringLiteral("zebra.txt")});
    FileListBox list;
    list.setPath(tree.root());
    // Case does not order ("A" and "a" keep one fixed order between them), letters with accents
    // sort with their base letter, and digits compare as text, not as numbers.
    QCOMPARE(
        entries(list),
        (QStringList{QStringLiteral("A.txt"), QStringLiteral("a.txt"), QStringLiteral("Ärger.txt"),
                     QStringLiteral("b.txt"), QStringLiteral("C.txt"), QStringLiteral("file10.txt"),
                     QStringLiteral("file9.txt"), QStringLiteral("zebra.txt")}));
}

void tst_FileListBox::sortsWithoutRegardToCaseInTheCLocale_data()
{
    QTest::addColumn<QString>("locale");

    QTest::newRow("C") << QStringLiteral("C");
    QTest::newRow("C.UTF-8") << QStringLiteral("C.UTF-8");
    QTest::newRow("POSIX") << QStringLiteral("POSIX");
    QTest::newRow("en_US, for comparison") << QStringLiteral("en_US.UTF-8");
}

void tst_FileListBox::sortsWithoutRegardToCaseInTheCLocale()
{
    // The locale is read once at start-up, so the list is filled in a run of this program of its
    // own under that locale (see main below).
    QFETCH(QString, locale);
    TestTree tree;
    tree.create({QStringLiteral("Holiday001.jpg"), QStringLiteral("b.jpg"),
                 QStringLiteral("holiday002.jpg"), QStringLiteral("A.png"), QStringLiteral("a.png"),
                 QStringLiteral("C.txt"), QStringLiteral("file10.txt"),
                 QStringLiteral("FILE9.txt")});
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), locale);
    environment.insert(QStringLiteral("LANG"), locale);
    environment.remove(QStringLiteral("LANGUAGE"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--list-folder"), tree.root()});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitCode(), 0);

    const QStringList listed
        = QString::fromUtf8(child.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(listed,
             (QStringList{QStringLiteral("A.png"), QStringLiteral("a.png"), QStringLiteral("b.jpg"),
                          QStringLiteral("C.txt"), QStringLiteral("file10.txt"),
                          QStringLiteral("FILE9.txt"), QStringLiteral("Holiday001.jpg"),
                          QStringLiteral("holiday002.jpg")}));
}

void tst_FileListBox::leavesOutFoldersHiddenAndSystemFiles()
{
    TestTree tree;
    tree.create({QStringLiteral("shown.txt"), QStringLiteral(".dotted.txt"), QStringLiteral("sub/"),
                 QStringLiteral("marked.txt"), QStringLiteral("system.txt")});
    const bool xattrs
        = ::setxattr(QFile::encodeName(tree.path(QStringLiteral("marked.txt"))).constData(),
                     "user.DOSATTRIB", "0x2", 3, 0)
            == 0
        && ::setxattr(QFile::encodeName(tree.path(QStringLiteral("system.txt"))).constData(),
                      "user.DOSATTRIB", "0x4", 3, 0)
            == 0;
    FileListBox list;
    list.setPath(tree.root());
    if (!xattrs)
        QSKIP("the temporary folder's file system keeps no user extended attributes");
    QCOMPARE(entries(list), QStringList{QStringLiteral("shown.txt")});
}

void tst_FileListBox::listsLinksAsWhatTheyPointTo_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("expected");

    // "Pictures" and "NoExtension" would match "*." as files.
    const QStringList files{QStringLiteral("Alias.jpg"), QStringLiteral("photo.jpg")};
    QTest::newRow("one pattern") << QStringLiteral("*") << files;
    QTest::newRow("several patterns") << QStringLiteral("*.jpg;*.") << files;
}

void tst_FileListBox::listsLinksAsWhatTheyPointTo()
{
    QFETCH(QString, pattern);
    QFETCH(QStringList, expected);

    TestTree tree;
    tree.create({QStringLiteral("photo.jpg"), QStringLiteral("real/inside.jpg")});
    const auto link = [&tree](const char *target, const QString &name) {
        return ::symlink(target, QFile::encodeName(tree.path(name)).constData()) == 0;
    };
    QVERIFY(link("real", QStringLiteral("Pictures")));
    QVERIFY(link("photo.jpg", QStringLiteral("Alias.jpg")));
    QVERIFY(link("missing", QStringLiteral("NoExtension")));
    QVERIFY(link("missing.jpg", QStringLiteral("dangling.jpg")));

    FileListBox list;
    list.setPath(tree.root());
    list.setPattern(pattern);
    QCOMPARE(entries(list), expected);

    // The files of a linked folder, under the link's own path.
    list.setPath(tree.path(QStringLiteral("Pictures")));
    QCOMPARE(list.Path(), tree.path(QStringLiteral("Pictures")));
    QCOMPARE(entries(list), QStringList{QStringLiteral("inside.jpg")});
}

void tst_FileListBox::leavesOutWhatIsNeitherFileNorFolder()
{
    TestTree tree;
    tree.create({u"photo.jpg"_s});
    QVERIFY(special::makeFifo(tree.path(u"pipe.jpg"_s)));
    QVERIFY(special::makeSocket(tree.path(u"socket.jpg"_s)));
    QVERIFY(special::makeLink("/dev/null", tree.path(u"null.jpg"_s)));
    QVERIFY(special::makeLink("pipe.jpg", tree.path(u"piped.jpg"_s)));

    FileListBox list;
    list.setPath(tree.root());
    QCOMPARE(entries(list), QStringList{u"photo.jpg"_s});
    // A link is what it points to at each reading: one that now leads to a file is listed.
    QVERIFY(QFile::remove(tree.path(u"piped.jpg"_s)));
    QVERIFY(special::makeLink("photo.jpg", tree.path(u"piped.jpg"_s)));
    list.Refresh();
    QCOMPARE(entries(list), (QStringList{u"photo.jpg"_s, u"piped.jpg"_s}));
}

void tst_FileListBox::pathThatCannotBeListedRaises76()
{
    TestTree tree;
    tree.create({QStringLiteral("keep.txt"), QStringLiteral("file.txt")});
    FileListBox list;
    list.setPath(tree.root());
    list.setSelected(0, true);

    QCOMPARE(errorOf([&] { list.setPath(tree.path(QStringLiteral("missing"))); }), 76);
    QCOMPARE(errorOf([&] { list.setPath(tree.path(QStringLiteral("file.txt"))); }), 76);
    QCOMPARE(errorOf([&] { list.setPath(QString()); }), 76);
    // Nothing changed: the folder, its entries and the selection are as they were.
    QCOMPARE(list.Path(), tree.root());
    QCOMPARE(entries(list), (QStringList{QStringLiteral("file.txt"), QStringLiteral("keep.txt")}));
    QCOMPARE(selection(list), QList<qint32>{0});

    if (::geteuid() != 0) {
        tree.create({QStringLiteral("locked/")});
        QFile::setPermissions(tree.path(QStringLiteral("locked")), QFileDevice::WriteOwner);
        QCOMPARE(errorOf([&] { list.setPath(tree.path(QStringLiteral("locked"))); }), 76);
        QFile::setPermissions(tree.path(QStringLiteral("locked")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                  | QFileDevice::ExeOwner);
    }

    // A trailing separator is accepted and dropped; the root keeps its one.
    list.setPath(tree.root() + u'/');
    QCOMPARE(list.Path(), tree.root());
    list.setPath(QStringLiteral("/"));
    QCOMPARE(list.Path(), QStringLiteral("/"));
}

void tst_FileListBox::patternWithSlashRaises380()
{
    TestTree tree;
    tree.create({QStringLiteral("a.txt"), QStringLiteral("b.png")});
    FileListBox list;
    list.setPath(tree.root());
    list.setPattern(QStringLiteral("*.txt"));

    QCOMPARE(errorOf([&] { list.setPattern(QStringLiteral("sub/*.png")); }), 380);
    QCOMPARE(list.Pattern(), QStringLiteral("*.txt"));
    QCOMPARE(entries(list), QStringList{QStringLiteral("a.txt")});
}

void tst_FileListBox::refreshReadsTheFolderAgain()
{
    TestTree tree;
    tree.create({QStringLiteral("b.txt"), QStringLiteral("c.txt")});
    FileListBox list;
    list.setPath(tree.root());
    list.setSelected(1, true);
    tree.create({QStringLiteral("a.txt")});
    QFile::remove(tree.path(QStringLiteral("c.txt")));

    list.Refresh();
    QCOMPARE(entries(list), (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
    QCOMPARE(selection(list), QList<qint32>());
    QCOMPARE(list.ListIndex(), -1);
}

void tst_FileListBox::maskChangeShowsEveryChangeOfTheFolder_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("a file made by another program")
        << u"create"_s << QStringList{u"a.jpg"_s, u"b.jpg"_s, u"new.jpg"_s};
    QTest::newRow("a file removed by another program") << u"remove"_s << QStringList{u"b.jpg"_s};
    QTest::newRow("a file renamed by the program")
        << u"move"_s << QStringList{u"b.jpg"_s, u"z.jpg"_s};
    QTest::newRow("a link whose file went away")
        << u"unlink target"_s << QStringList{u"a.jpg"_s, u"b.jpg"_s};
}

void tst_FileListBox::maskChangeShowsEveryChangeOfTheFolder()
{
    // The list keeps the folder's sorted names between masks; any change of them shows.
    QFETCH(QString, change);
    QFETCH(QStringList, expected);
    TestTree tree;
    tree.create({u"f/a.jpg"_s, u"f/b.jpg"_s, u"elsewhere/t.jpg"_s});
    if (change == u"unlink target"_s)
        QCOMPARE(::symlink("../elsewhere/t.jpg", nativePath(tree.path(u"f/l.jpg"_s)).constData()),
                 0);
    FileListBox list;
    list.setPath(tree.path(u"f"_s));
    list.setPattern(u"*.jpg"_s);
    if (change == u"create"_s)
        tree.create({u"f/new.jpg"_s});
    else if (change == u"remove"_s)
        QVERIFY(QFile::remove(tree.path(u"f/a.jpg"_s)));
    else if (change == u"move"_s)
        QVERIFY(MoveFileA(tree.path(u"f/a.jpg"_s), tree.path(u"f/z.jpg"_s)));
    else
        QVERIFY(QFile::remove(tree.path(u"elsewhere/t.jpg"_s)));

    list.setPattern(u"*.*"_s);
    QCOMPARE(entries(list), expected);
    list.setPattern(u"*.jpg"_s);
    QCOMPARE(entries(list), expected);
}

void tst_FileListBox::attributesReadAgainWhenTheFolderIsChosenAgain()
{
    // The hidden flag set by another program touches no name of the folder: the list keeps what
    // it read until the folder is chosen again; a new file shows at once.
    TestTree tree;
    tree.create({QStringLiteral("a.txt"), QStringLiteral("b.txt")});
    FileListBox list;
    list.setPath(tree.root());
    const QByteArray hidden = "0x2";
    QCOMPARE(::lsetxattr(nativePath(tree.path(QStringLiteral("b.txt"))).constData(),
                         "user.DOSATTRIB", hidden.constData(), size_t(hidden.size()), 0),
             0);
    list.setPattern(QStringLiteral("*.txt"));
    QCOMPARE(entries(list), (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
    list.setPath(tree.root());
    QCOMPARE(entries(list), (QStringList{QStringLiteral("a.txt")}));
    tree.create({QStringLiteral("c.txt")});
    list.Refresh();
    QCOMPARE(entries(list), (QStringList{QStringLiteral("a.txt"), QStringLiteral("c.txt")}));
}

void tst_FileListBox::refreshOfAVanishedFolderEmptiesTheList()
{
    TestTree tree;
    tree.create({QStringLiteral("sub/a.txt")});
    FileListBox list;
    list.setPath(tree.path(QStringLiteral("sub")));
    QFile::remove(tree.path(QStringLiteral("sub/a.txt")));
    QDir(tree.root()).rmdir(QStringLiteral("sub"));

    QCOMPARE(errorOf([&] { list.Refresh(); }), 76);
    QCOMPARE(list.ListCount(), 0);
}

void tst_FileListBox::ctrlASelectsAllAndCtrlShiftADoesNot()
{
    TestTree tree;
    tree.create({QStringLiteral("1.txt"), QStringLiteral("2.txt"), QStringLiteral("3.txt")});
    FileListBox list;
    list.setPath(tree.root());
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));

    QTest::keyClick(&list, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(selection(list), QList<qint32>());
    QTest::keyClick(&list, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(selection(list), (QList<qint32>{0, 1, 2}));
}

void tst_FileListBox::manyItemsSelectedInOneChange()
{
    TestTree tree;
    for (int i = 0; i < 10; ++i)
        tree.create({QStringLiteral("f%1.txt").arg(i)});
    FileListBox list;
    list.setPath(tree.root());
    QSignalSpy changes(&list, &ListControl::itemSelectionChanged);
    // In any order, with repeats and runs of neighbours.
    list.selectItems({7, 2, 3, 3, 9, 0, 8});
    QCOMPARE(selection(list), (QList<qint32>{0, 2, 3, 7, 8, 9}));
    QCOMPARE(changes.count(), 1);
    // An index outside the list raises error 381 and selects nothing of the rest.
    bool raised = false;
    try {
        list.selectItems({1, 10});
    } catch (const VbError &error) {
        raised = error.Number() == 381;
    }
    QVERIFY(raised);
    QCOMPARE(selection(list), (QList<qint32>{0, 2, 3, 7, 8, 9}));
}

void tst_FileListBox::extendedSelectionWithClicks()
{
    TestTree tree;
    for (int i = 0; i < 7; ++i)
        tree.create({QStringLiteral("f%1.txt").arg(i)});
    FileListBox list;
    list.setPath(tree.root());
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    const auto click = [&list](int row, Qt::KeyboardModifiers modifiers) {
        QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers, list.itemRect(row).center());
    };

    click(1, Qt::NoModifier);
    QCOMPARE(selection(list), QList<qint32>{1});
    click(3, Qt::ShiftModifier);
    QCOMPARE(selection(list), (QList<qint32>{1, 2, 3}));
    click(5, Qt::ControlModifier);
    QCOMPARE(selection(list), (QList<qint32>{1, 2, 3, 5}));
    click(2, Qt::ControlModifier);
    QCOMPARE(selection(list), (QList<qint32>{1, 3, 5}));
    QCOMPARE(list.ListIndex(), 2);
    QCOMPARE(list.FileName(), QStringLiteral("f2.txt"));
    QCOMPARE(SendMessageA(&list, LB_GETSELCOUNT, 0, 0), 3);
}

void tst_FileListBox::keyUpReportsKeyCodeAndShift()
{
    TestTree tree;
    tree.create({QStringLiteral("a.txt")});
    FileListBox list;
    list.setPath(tree.root());
    QList<QPair<int, int>> seen;
    connect(&list, &FileListBox::KeyUp, this, [&seen](int *KeyCode, int Shift) {
        seen.append({*KeyCode, Shift});
        *KeyCode = 0;
    });
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));

    QTest::keyClick(&list, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&list, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(&list, Qt::Key_A);
    QTest::keyClick(&list, Qt::Key_Down, Qt::AltModifier);
    // The modifier keys report their own release, with the state that is left after it.
    QCOMPARE(seen,
             (QList<QPair<int, int>>{
                 {65, 2}, {17, 0}, {65, 3}, {17, 1}, {16, 0}, {65, 0}, {40, 4}, {18, 0}}));
}

void tst_FileListBox::doubleClickNamesTheFile()
{
    TestTree tree;
    tree.create({QStringLiteral("a.txt"), QStringLiteral("b.txt")});
    FileListBox list;
    list.setPath(tree.root());
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QString named;
    connect(&list, &FileListBox::DblClick, this, [&] { named = list.FileName(); });

    const QPoint centre = list.itemRect(1).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, centre);
    QCOMPARE(named, QStringLiteral("b.txt"));
}

void tst_FileListBox::indexesBeyond16Bits()
{
    // More than 32,767 entries is an ordinary photo folder; indexes past it must work.
    TestTree tree;
    constexpr int count = 33000;
    for (int i = 0; i < count; ++i) {
        const QByteArray name = QFile::encodeName(
            tree.path(QStringLiteral("IMG_%1.JPG").arg(i, 5, 10, QLatin1Char('0'))));
        const int fd = ::open(name.constData(), O_CREAT | O_WRONLY, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
    }
    FileListBox list;
    list.setPath(tree.root());
    QCOMPARE(list.ListCount(), count);
    list.setSelected(32768, true);
    list.setSelected(count - 1, true);
    QCOMPARE(list.List(32768), QStringLiteral("IMG_32768.JPG"));
    QList<qint32> rows;
    QCOMPARE(SendMessageA(&list, LB_GETSELITEMS, 10, &rows), 2);
    QCOMPARE(rows, (QList<qint32>{32768, count - 1}));
    QCOMPARE(SendMessageA(&list, LB_FINDSTRINGEXACT, 32768, QStringLiteral("img_32999.jpg")),
             count - 1);
}

void tst_FileListBox::pathIsTheFolderNamed_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QStringList>("expected");

    // A trailing period or blank is part of a folder's name.
    QTest::newRow("plain") << QStringLiteral("Photos") << QStringList{QStringLiteral("a.jpg")};
    QTest::newRow("trailing period")
        << QStringLiteral("Photos.") << QStringList{QStringLiteral("dot.jpg")};
    QTest::newRow("trailing blank")
        << QStringLiteral("Photos ") << QStringList{QStringLiteral("blank.jpg")};
}

void tst_FileListBox::pathIsTheFolderNamed()
{
    QFETCH(QString, folder);
    QFETCH(QStringList, expected);

    TestTree tree;
    tree.create({QStringLiteral("Photos/a.jpg"), QStringLiteral("Photos./dot.jpg"),
                 QStringLiteral("Photos /blank.jpg")});
    FileListBox list;
    list.setPath(tree.path(folder));
    QCOMPARE(list.Path(), tree.path(folder));
    QCOMPARE(entries(list), expected);
}

void tst_FileListBox::namesThatAreNotUtf8KeepTheirBytesAndShowTheMark()
{
    TestTree tree;
    const QByteArray root = QFile::encodeName(tree.root());
    for (const QByteArray &name : {QByteArray("caf\xe9.jpg"), QByteArray("plain.jpg")}) {
        const QByteArray path = root + '/' + name;
        const int fd = ::open(path.constData(), O_CREAT | O_WRONLY, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
    }
    FileListBox list;
    list.setPath(tree.root());
    QCOMPARE(list.ListCount(), 2);
    QCOMPARE(nativePath(list.List(0)), QByteArray("caf\xe9.jpg"));

    // What the list paints: the mark in place of the byte, the other name as it is.
    const auto *delegate = qobject_cast<const QStyledItemDelegate *>(list.itemDelegate());
    QVERIFY(delegate);
    const auto shown = [&](int row) {
        return delegate->displayText(list.model()->index(row, 0).data(), QLocale());
    };
    QCOMPARE(shown(0), QStringLiteral("caf\uFFFD.jpg"));
    QCOMPARE(shown(1), QStringLiteral("plain.jpg"));
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // "--list-folder <folder>": prints the list's entries for the folder, one a line, in the
    // locale this run was started with.
    if (argc == 3 && qstrcmp(argv[1], "--list-folder") == 0) {
        FileListBox list;
        list.setPath(QFile::decodeName(argv[2]));
        for (qint32 i = 0; i < list.ListCount(); ++i)
            std::printf("%s\n", list.List(i).toUtf8().constData());
        return 0;
    }
    tst_FileListBox test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_filelistbox.moc"
