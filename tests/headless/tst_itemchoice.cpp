// Which files named items choose: the files of a folder's list, or the named ones in the list
// of the first one's folder, and why each of the rest chose none.

#include "headless/itemchoice.h"
#include "support/testtree.h"

#include <QFile>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(commandline::Unselected)

class tst_ItemChoice : public QObject
{
    Q_OBJECT

private slots:
    void choosesAsTheListShowsThem_data();
    void choosesAsTheListShowsThem();
    void firstItemThatIsNotThereChoosesNothing();
};

void tst_ItemChoice::choosesAsTheListShowsThem_data()
{
    QTest::addColumn<QStringList>("items"); // "%1" is the tree's root
    QTest::addColumn<QString>("folder"); // relative to the root
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("unselected"); // as shown
    QTest::addColumn<QList<commandline::Unselected>>("why");

    using W = commandline::Unselected;
    QTest::newRow("a folder chooses its list, hidden files and folders left out")
        << QStringList{u"%1/p"_s} << u"p"_s
        << QStringList{u"A.jpg"_s, u"a.jpg"_s, u"b.jpg"_s, u"to-a.jpg"_s} << QStringList()
        << QList<W>();
    QTest::newRow("a folder through a link is the folder it leads to")
        << QStringList{u"%1/to-p/"_s} << u"to-p"_s
        << QStringList{u"A.jpg"_s, u"a.jpg"_s, u"b.jpg"_s, u"to-a.jpg"_s} << QStringList()
        << QList<W>();
    QTest::newRow("a case twin is another file")
        << QStringList{u"%1/p/A.jpg"_s} << u"p"_s << QStringList{u"A.jpg"_s} << QStringList()
        << QList<W>();
    QTest::newRow("a spelling the folder does not hold finds the stored one")
        << QStringList{u"%1/p/B.JPG"_s} << u"p"_s << QStringList{u"b.jpg"_s} << QStringList()
        << QList<W>();
    QTest::newRow("the same folder spelt otherwise is the list's")
        << QStringList{u"%1/p/b.jpg"_s, u"%1/p/../p/a.jpg"_s, u"%1/to-p/A.jpg"_s} << u"p"_s
        << QStringList{u"A.jpg"_s, u"a.jpg"_s, u"b.jpg"_s} << QStringList() << QList<W>();
    QTest::newRow("a name that only begins a file's name chooses nothing")
        << QStringList{u"%1/p/b.jpg"_s, u"%1/p/a"_s, u"%1/p/b.jp"_s} << u"p"_s
        << QStringList{u"b.jpg"_s} << QStringList{u"a"_s, u"b.jp"_s}
        << QList<W>{W::NoSuchFile, W::NoSuchFile};
    QTest::newRow("what the list does not show is left with its reason")
        << QStringList{u"%1/p/b.jpg"_s,    u"%1/p/.h.jpg"_s, u"%1/p/sub"_s, u"%1/p/fifo"_s,
                       u"%1/p/dangling"_s, u"%1/q/c.jpg"_s,  u""_s}
        << u"p"_s << QStringList{u"b.jpg"_s}
        << QStringList{u".h.jpg"_s, u"sub"_s, u"fifo"_s, u"dangling"_s, u"%1/q/c.jpg"_s}
        << QList<W>{W::Hidden, W::Folder, W::NotListed, W::NotListed, W::OtherFolder};
    QTest::newRow("a link to a file is a file of the list")
        << QStringList{u"%1/p/to-a.jpg"_s} << u"p"_s << QStringList{u"to-a.jpg"_s} << QStringList()
        << QList<W>();
}

void tst_ItemChoice::choosesAsTheListShowsThem()
{
    QFETCH(QStringList, items);
    QFETCH(QString, folder);
    QFETCH(QStringList, names);
    QFETCH(QStringList, unselected);
    QFETCH(QList<commandline::Unselected>, why);

    TestTree tree;
    tree.create(
        {u"p/a.jpg"_s, u"p/A.jpg"_s, u"p/b.jpg"_s, u"p/.h.jpg"_s, u"p/sub/x.jpg"_s, u"q/c.jpg"_s});
    const auto native
        = [&](const QString &relative) { return QFile::encodeName(tree.path(relative)); };
    QCOMPARE(::mkfifo(native(u"p/fifo"_s).constData(), 0600), 0);
    QCOMPARE(::symlink("a.jpg", native(u"p/to-a.jpg"_s).constData()), 0);
    QCOMPARE(::symlink("gone.jpg", native(u"p/dangling"_s).constData()), 0);
    QCOMPARE(::symlink("p", native(u"to-p"_s).constData()), 0);
    for (QString &item : items)
        item = item.arg(tree.root());
    for (QString &shown : unselected)
        shown = shown.arg(tree.root());

    const commandline::ItemChoice choice = commandline::chooseItems(items);
    QVERIFY(choice.found);
    QVERIFY(choice.listed);
    QCOMPARE(choice.folder, tree.path(folder));
    QCOMPARE(choice.names, names);
    QStringList shown;
    QList<commandline::Unselected> reasons;
    for (const commandline::UnselectedItem &item : choice.unselected) {
        shown << item.shown;
        reasons << item.why;
    }
    QCOMPARE(shown, unselected);
    QCOMPARE(reasons, why);
}

void tst_ItemChoice::firstItemThatIsNotThereChoosesNothing()
{
    TestTree tree;
    tree.create({u"p/a.jpg"_s});
    const commandline::ItemChoice choice
        = commandline::chooseItems({tree.path(u"p/gone.jpg"_s), tree.path(u"p/a.jpg"_s)});
    QVERIFY(!choice.found);
    QVERIFY(choice.names.isEmpty());
    QVERIFY(choice.unselected.isEmpty());
}

QTEST_GUILESS_MAIN(tst_ItemChoice)
#include "tst_itemchoice.moc"
