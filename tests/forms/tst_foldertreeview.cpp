#include "platform/forms/foldertreeview.h"
#include "support/testtree.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

using namespace platform;

class tst_FolderTreeview : public QObject
{
    Q_OBJECT

private slots:
    void settingSelectedPathRaisesFolderChange();
    void pathTheTreeDoesNotShowSelectsTheNearestFolderAbove();
    void settingItFromInsideTheHandler();
    void userMovingTheSelectionRaisesFolderChange();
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
    tree.create({QStringLiteral("Photos/.cache/thumbs/"), QStringLiteral("Photos/a.jpg")});
    FolderTreeview view;
    view.setSelectedPath(tree.path(QStringLiteral("Photos/gone/deeper")));
    QCOMPARE(view.SelectedPath(), tree.path(QStringLiteral("Photos")));
    view.setSelectedPath(tree.root());
    view.setSelectedPath(tree.path(QStringLiteral("Photos/.cache/thumbs")));
    QCOMPARE(view.SelectedPath(), tree.path(QStringLiteral("Photos")));
    view.setSelectedPath(tree.path(QStringLiteral("Photos/a.jpg")));
    QCOMPARE(view.SelectedPath(), tree.path(QStringLiteral("Photos")));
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

QTEST_MAIN(tst_FolderTreeview)
#include "tst_foldertreeview.moc"
