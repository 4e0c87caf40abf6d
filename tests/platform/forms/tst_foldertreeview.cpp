#include "platform/forms/foldertreeview.h"
#include "support/testtree.h"

#include <QAbstractProxyModel>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

using namespace platform;

namespace {

// The file system model under the tree, and how its rows map to the rows the tree shows.
const QFileSystemModel *fileSystemModel(const FolderTreeview &view)
{
    if (const auto *proxy = qobject_cast<const QAbstractProxyModel *>(view.model()))
        return qobject_cast<const QFileSystemModel *>(proxy->sourceModel());
    return qobject_cast<const QFileSystemModel *>(view.model());
}

QModelIndex shownIndex(const FolderTreeview &view, const QString &folder)
{
    const QModelIndex index = fileSystemModel(view)->index(folder);
    const auto *proxy = qobject_cast<const QAbstractProxyModel *>(view.model());
    return proxy ? proxy->mapFromSource(index) : index;
}

// The names of the folders the tree lists under a folder, in the tree's order.
QStringList listedFolders(const FolderTreeview &view, const QString &folder)
{
    const QAbstractItemModel *model = view.model();
    const QModelIndex parent = shownIndex(view, folder);
    QStringList names;
    for (int row = 0; row < model->rowCount(parent); ++row)
        names << model->index(row, 0, parent).data().toString();
    return names;
}

// The folder the tree's own cursor is on.
QString currentFolder(const FolderTreeview &view)
{
    QModelIndex current = view.currentIndex();
    if (const auto *proxy = qobject_cast<const QAbstractProxyModel *>(view.model()))
        current = proxy->mapToSource(current);
    return fileSystemModel(view)->filePath(current);
}

QStringList raisedPaths(const QSignalSpy &spy)
{
    QStringList paths;
    for (const QList<QVariant> &arguments : spy)
        paths << arguments.at(0).toString();
    return paths;
}

} // namespace

class tst_FolderTreeview : public QObject
{
    Q_OBJECT

private slots:
    void settingSelectedPathRaisesFolderChange();
    void pathTheTreeDoesNotShowSelectsTheNearestFolderAbove();
    void namedFolderIsSelectedAsItIsStored_data();
    void namedFolderIsSelectedAsItIsStored();
    void hiddenFoldersAreListedOnlyWhenNamed();
    void settingItFromInsideTheHandler();
    void userMovingTheSelectionRaisesFolderChange();
    void selectionStaysWhileSiblingFoldersComeAndGo();
    void removedSelectionMovesToTheNearestFolderAbove_data();
    void removedSelectionMovesToTheNearestFolderAbove();
    void chosenFolderStaysInViewWhileFoldersLoad();
};

void tst_FolderTreeview::settingSelectedPathRaisesFolderChange()
{
    TestTree tree;
    tree.create({QStringLiteral("Photos/2023/"), QStringLiteral("Photos/2024/")});
    FolderTreeview view;
    QSignalSpy changes(&view, &FolderTreeview::FolderChange);
    QCOMPARE(view.SelectedPath(), QString());

    view.setSelectedPath(tree.path(QStringLiteral("Photos/2024")));
    QCOMPARE(view.SelectedPath(), tree.path(QStringLiteral("Photos/2024")));
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.at(0).at(0).toString(), tree.path(QStringLiteral("Photos/2024")));
    // A trailing separator names the same folder.
    view.setSelectedPath(tree.path(QStringLiteral("Photos/2023/")));
    QCOMPARE(view.SelectedPath(), tree.path(QStringLiteral("Photos/2023")));
    QCOMPARE(changes.count(), 2);
    // Selecting the selected folder again is no change.
    view.setSelectedPath(tree.path(QStringLiteral("Photos/2023")));
    QCOMPARE(changes.count(), 2);

    view.setSelectedPath(QStringLiteral("/"));
    QCOMPARE(view.SelectedPath(), QStringLiteral("/"));
}

void tst_FolderTreeview::pathTheTreeDoesNotShowSelectsTheNearestFolderAbove()
{
    TestTree tree;
    tree.create({QStringLiteral("Photos/.cache/"), QStringLiteral("Photos/a.jpg")});
    FolderTreeview view;
    view.setSelectedPath(tree.path(QStringLiteral("Photos/gone/deeper")));
    QCOMPARE(view.SelectedPath(), tree.path(QStringLiteral("Photos")));
    view.setSelectedPath(tree.root());
    view.setSelectedPath(tree.path(QStringLiteral("Photos/.cache/gone")));
    QCOMPARE(view.SelectedPath(), tree.path(QStringLiteral("Photos/.cache")));
    view.setSelectedPath(tree.path(QStringLiteral("Photos/a.jpg")));
    QCOMPARE(view.SelectedPath(), tree.path(QStringLiteral("Photos")));
}

void tst_FolderTreeview::namedFolderIsSelectedAsItIsStored_data()
{
    QTest::addColumn<QString>("named");
    QTest::addColumn<QString>("selected");

    QTest::newRow("another letter case selects the folder as it is spelt")
        << QStringLiteral("PHOTOS/2024") << QStringLiteral("Photos/2024");
    QTest::newRow("the exact spelling wins over a case twin")
        << QStringLiteral("photos") << QStringLiteral("photos");
    QTest::newRow("a hidden folder")
        << QStringLiteral("Photos/.cache") << QStringLiteral("Photos/.cache");
    QTest::newRow("a folder inside a hidden one, in another letter case")
        << QStringLiteral("photos/.CACHE/Thumbs") << QStringLiteral("photos/.cache/thumbs");
    QTest::newRow("a link to a folder is a folder")
        << QStringLiteral("Linked") << QStringLiteral("Linked");
    QTest::newRow("a folder through a link")
        << QStringLiteral("linked/2024") << QStringLiteral("Linked/2024");
}

void tst_FolderTreeview::namedFolderIsSelectedAsItIsStored()
{
    QFETCH(QString, named);
    QFETCH(QString, selected);
    TestTree tree;
    tree.create({QStringLiteral("Photos/2024/"), QStringLiteral("Photos/.cache/"),
                 QStringLiteral("photos/.cache/thumbs/")});
    QVERIFY(QFile::link(tree.path(QStringLiteral("Photos")), tree.path(QStringLiteral("Linked"))));
    FolderTreeview view;
    QSignalSpy changes(&view, &FolderTreeview::FolderChange);

    view.setSelectedPath(tree.path(named));
    QCOMPARE(view.SelectedPath(), tree.path(selected));
    QCOMPARE(currentFolder(view), tree.path(selected));
    QCOMPARE(raisedPaths(changes), QStringList{tree.path(selected)});
}

void tst_FolderTreeview::hiddenFoldersAreListedOnlyWhenNamed()
{
    TestTree tree;
    tree.create({QStringLiteral("Photos/.cache/"), QStringLiteral("Photos/.git/"),
                 QStringLiteral("Photos/2024/")});
    QVERIFY(QFile::link(tree.path(QStringLiteral("Photos")), tree.path(QStringLiteral("Linked"))));
    FolderTreeview view;
    view.setSelectedPath(tree.path(QStringLiteral("Photos/2024")));
    QTRY_COMPARE(listedFolders(view, tree.root()),
                 (QStringList{QStringLiteral("Linked"), QStringLiteral("Photos")}));
    QTRY_COMPARE(listedFolders(view, tree.path(QStringLiteral("Photos"))),
                 QStringList{QStringLiteral("2024")});

    view.setSelectedPath(tree.path(QStringLiteral("Photos/.cache")));
    QTRY_COMPARE(listedFolders(view, tree.path(QStringLiteral("Photos"))),
                 (QStringList{QStringLiteral(".cache"), QStringLiteral("2024")}));
    // It stays listed when another folder is chosen.
    view.setSelectedPath(tree.path(QStringLiteral("Photos/2024")));
    QCOMPARE(listedFolders(view, tree.path(QStringLiteral("Photos"))),
             (QStringList{QStringLiteral(".cache"), QStringLiteral("2024")}));
}

void tst_FolderTreeview::settingItFromInsideTheHandler()
{
    // The main window sends the tree back to the folder its file list still shows.
    TestTree tree;
    tree.create({QStringLiteral("shown/"), QStringLiteral("refused/")});
    FolderTreeview view;
    view.setSelectedPath(tree.path(QStringLiteral("shown")));
    QStringList raised;
    int depth = 0;
    int deepest = 0;
    connect(&view, &FolderTreeview::FolderChange, this, [&](const QString &FolderPath) {
        deepest = std::max(deepest, ++depth);
        raised << QDir(FolderPath).dirName();
        if (FolderPath.endsWith(QStringLiteral("refused"))) {
            view.setSelectedPath(tree.path(QStringLiteral("shown")));
            QCOMPARE(view.SelectedPath(), tree.path(QStringLiteral("shown")));
        }
        --depth;
    });

    view.setSelectedPath(tree.path(QStringLiteral("refused")));
    QCOMPARE(raised, (QStringList{QStringLiteral("refused"), QStringLiteral("shown")}));
    QCOMPARE(deepest, 1);
    QCOMPARE(view.SelectedPath(), tree.path(QStringLiteral("shown")));
}

void tst_FolderTreeview::userMovingTheSelectionRaisesFolderChange()
{
    TestTree tree;
    tree.create({QStringLiteral("a/"), QStringLiteral("b/")});
    FolderTreeview view;
    view.resize(300, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setSelectedPath(tree.path(QStringLiteral("a")));
    QSignalSpy changes(&view, &FolderTreeview::FolderChange);
    // The folder's siblings come in as the model reads the parent folder.
    QTRY_VERIFY(view.model()->rowCount(view.currentIndex().parent()) == 2);

    QTest::keyClick(&view, Qt::Key_Down);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.at(0).at(0).toString(), tree.path(QStringLiteral("b")));
}

void tst_FolderTreeview::selectionStaysWhileSiblingFoldersComeAndGo()
{
    // The model reads a folder in a thread and can deliver a listing taken before a folder was
    // made, after that folder was selected; the model then drops the folder's row until a later
    // listing brings it back. Thousands of entries make every listing of the parent slow, and
    // siblings made and removed all along keep such listings coming.
    TestTree tree;
    tree.create({QStringLiteral("a/"), QStringLiteral("m/"), QStringLiteral("z/")});
    for (int i = 0; i < 1000; ++i) {
        const QByteArray name = QFile::encodeName(tree.path(QStringLiteral("f%1.jpg").arg(i)));
        const int fd = ::open(name.constData(), O_CREAT | O_WRONLY, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
    }
    FolderTreeview view;
    view.resize(300, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setSelectedPath(tree.path(QStringLiteral("m")));
    QTRY_COMPARE(listedFolders(view, tree.root()),
                 (QStringList{QStringLiteral("a"), QStringLiteral("m"), QStringLiteral("z")}));
    QSignalSpy changes(&view, &FolderTreeview::FolderChange);

    int ticks = 0;
    QTimer churn;
    connect(&churn, &QTimer::timeout, this, [&] {
        // Four siblings, each made on one tick and removed on the next.
        const int tick = ticks++;
        const QString sibling = tree.path(QStringLiteral("b%1").arg(tick / 2 % 4));
        if (tick % 2 == 0)
            QDir().mkdir(sibling);
        else
            QDir().rmdir(sibling);
    });
    churn.start(5);
    QStringList chosen;
    for (int round = 0; round < 8; ++round) {
        chosen << tree.path(QStringLiteral("n%1").arg(round));
        QVERIFY(QDir().mkdir(chosen.last()));
        view.setSelectedPath(chosen.last());
        // The folder chosen before goes while its sibling is selected.
        if (round > 0)
            QVERIFY(QDir().rmdir(chosen.at(round - 1)));
        const int until = ticks + 20;
        QTRY_VERIFY(ticks >= until);
        QCOMPARE(view.SelectedPath(), chosen.last());
    }
    churn.stop();
    for (int i = 0; i < 4; ++i)
        QDir().rmdir(tree.path(QStringLiteral("b%1").arg(i)));

    QTRY_COMPARE(listedFolders(view, tree.root()),
                 (QStringList{QStringLiteral("a"), QStringLiteral("m"), QStringLiteral("n7"),
                              QStringLiteral("z")}));
    QCOMPARE(view.SelectedPath(), chosen.last());
    QCOMPARE(currentFolder(view), chosen.last());
    QCOMPARE(raisedPaths(changes), chosen);
}

void tst_FolderTreeview::removedSelectionMovesToTheNearestFolderAbove_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("removed");

    QTest::newRow("the selected folder")
        << QStringLiteral("Photos/2024") << QStringLiteral("Photos/2024");
    QTest::newRow("a folder above it")
        << QStringLiteral("Photos/2024/Jan") << QStringLiteral("Photos/2024");
}

void tst_FolderTreeview::removedSelectionMovesToTheNearestFolderAbove()
{
    QFETCH(QString, selected);
    QFETCH(QString, removed);
    TestTree tree;
    tree.create({QStringLiteral("Photos/2023/"), QStringLiteral("Photos/2024/Jan/")});
    FolderTreeview view;
    view.resize(300, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setSelectedPath(tree.path(selected));
    QTRY_COMPARE(listedFolders(view, tree.path(QStringLiteral("Photos"))),
                 (QStringList{QStringLiteral("2023"), QStringLiteral("2024")}));
    QSignalSpy changes(&view, &FolderTreeview::FolderChange);

    QVERIFY(QDir(tree.path(removed)).removeRecursively());
    // Not the neighbour "2023" that the view would take: nobody chose that.
    QTRY_COMPARE(view.SelectedPath(), tree.path(QStringLiteral("Photos")));
    QCOMPARE(currentFolder(view), tree.path(QStringLiteral("Photos")));
    QCOMPARE(raisedPaths(changes), QStringList{tree.path(QStringLiteral("Photos"))});
    QCOMPARE(listedFolders(view, tree.path(QStringLiteral("Photos"))),
             QStringList{QStringLiteral("2023")});
}

void tst_FolderTreeview::chosenFolderStaysInViewWhileFoldersLoad()
{
    // The folders before the chosen one are read after it is shown and push it down the tree.
    TestTree tree;
    QStringList folders;
    for (int i = 0; i < 40; ++i)
        folders << QStringLiteral("a%1/").arg(i, 2, 10, QLatin1Char('0'));
    folders << QStringLiteral("zz/target/");
    tree.create(folders);

    FolderTreeview view;
    view.resize(200, 120);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setSelectedPath(tree.path(QStringLiteral("zz/target")));
    QTRY_COMPARE(listedFolders(view, tree.root()).size(), 41);
    QTRY_VERIFY(view.viewport()->rect().contains(view.visualRect(view.currentIndex())));
    QCOMPARE(view.SelectedPath(), tree.path(QStringLiteral("zz/target")));
}

QTEST_MAIN(tst_FolderTreeview)
#include "tst_foldertreeview.moc"
