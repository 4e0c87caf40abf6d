#include "controlhelpers/listextras.h"
#include "platform/forms/filelistbox.h"
#include "platform/forms/listbox.h"
#include "platform/runtime/vberror.h"
#include "support/testtree.h"

#include <QTest>

using namespace platform;

namespace {

std::unique_ptr<ListBox> makeList(const QStringList &items, int multiSelect)
{
    auto list = std::make_unique<ListBox>();
    list->setMultiSelect(multiSelect);
    for (const QString &item : items)
        list->AddItem(item);
    return list;
}

QStringList items(const ListControl &list)
{
    QStringList texts;
    for (qint32 i = 0; i < list.ListCount(); ++i)
        texts << list.List(i);
    return texts;
}

QList<qint32> selection(const ListControl &list)
{
    QList<qint32> rows;
    for (qint32 i = 0; i < list.ListCount(); ++i) {
        if (list.Selected(i))
            rows << i;
    }
    return rows;
}

// The error a statement raises: number and description.
QPair<qint32, QString> errorOf(const std::function<void()> &statement)
{
    try {
        statement();
    } catch (const VbError &error) {
        return {error.Number(), error.Description()};
    }
    return {0, QString()};
}

const QString kIndexError = QStringLiteral("Invalid array index - index does not exist");

} // namespace

class tst_CpxListExtras : public QObject
{
    Q_OBJECT

private slots:
    void singleSelectionList();
    void selectionSnapshot();
    void findString_data();
    void findString();
    void findAndSelect();
    void selectAllAndUnselectAll();
    void removeSelectedItems_data();
    void removeSelectedItems();
    void removeItemByName();
    void ctrlAInAWrappedListBox();
    void fileListBoxIsWrappedButNotHooked();
    void unboundObjectRaises91();
};

void tst_CpxListExtras::singleSelectionList()
{
    auto list
        = makeList({QStringLiteral("a"), QStringLiteral("b")}, ListControl::vbMultiSelectNone);
    list->setSelected(1, true);
    CpxListExtras extras;
    extras.Init(list.get());
    QCOMPARE(extras.SelCount(), -1);
    QCOMPARE(errorOf([&] { extras.SelItem(0); }),
             qMakePair(CpxListExtras::kErrInvalidIndex, kIndexError));
    QCOMPARE(CpxListExtras::kErrInvalidIndex, -2147221502);
}

void tst_CpxListExtras::selectionSnapshot()
{
    auto list = makeList({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("two"),
                          QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("five")},
                         ListControl::vbMultiSelectExtended);
    CpxListExtras extras;
    extras.setListBox(list.get());
    QCOMPARE(extras.ListBox(), list.get());
    list->setSelected(5, true);
    list->setSelected(2, true);
    QCOMPARE(extras.SelCount(), 2);
    QCOMPARE(extras.SelIndex(0), 2);
    QCOMPARE(extras.SelIndex(1), 5);
    QCOMPARE(extras.SelItem(1), QStringLiteral("five"));
    QCOMPARE(errorOf([&] { extras.SelIndex(2); }),
             qMakePair(CpxListExtras::kErrInvalidIndex, kIndexError));
    QCOMPARE(errorOf([&] { extras.SelIndex(-1); }).first, 9);

    // Changes after the snapshot are seen only after the next Refresh.
    list->setSelected(2, false);
    list->setSelected(0, true);
    QCOMPARE(extras.SelIndex(0), 2);
    extras.Refresh();
    QCOMPARE(extras.SelIndex(0), 0);

    // With nothing selected the count is 0 and the earlier indexes are not offered.
    list->clearSelection();
    QCOMPARE(extras.SelCount(), 0);
    QCOMPARE(errorOf([&] { extras.SelIndex(0); }).first, CpxListExtras::kErrInvalidIndex);
}

void tst_CpxListExtras::findString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<qint32>("start");
    QTest::addColumn<qint32>("expected");

    QTest::newRow("prefix from the top ignores case") << QStringLiteral("abc") << false << -1 << 0;
    QTest::newRow("nothing begins with it") << QStringLiteral("xyz") << false << -1 << -1;
    QTest::newRow("search starts after the start index")
        << QStringLiteral("abc") << false << 0 << 1;
    QTest::newRow("exact ignores case") << QStringLiteral("ABC.TXT") << true << -1 << 1;
    QTest::newRow("exact is not a prefix search") << QStringLiteral("abc") << true << -1 << -1;
}

void tst_CpxListExtras::findString()
{
    QFETCH(QString, text);
    QFETCH(bool, exact);
    QFETCH(qint32, start);
    QFETCH(qint32, expected);
    auto list
        = makeList({QStringLiteral("ABCD.TXT"), QStringLiteral("abc.txt"), QStringLiteral("b.txt")},
                   ListControl::vbMultiSelectExtended);
    CpxListExtras extras;
    extras.Init(list.get());
    QCOMPARE(extras.FindString(text, exact, false, start), expected);
    QCOMPARE(selection(*list), QList<qint32>());
}

void tst_CpxListExtras::findAndSelect()
{
    // Two items begin with the text: the one returned is the one selected.
    auto single
        = makeList({QStringLiteral("x"), QStringLiteral("Holiday1"), QStringLiteral("holiday2")},
                   ListControl::vbMultiSelectNone);
    CpxListExtras extras;
    extras.Init(single.get());
    QCOMPARE(extras.FindString(QStringLiteral("holi"), false, true), 1);
    QCOMPARE(selection(*single), QList<qint32>{1});
    QCOMPARE(extras.FindString(QStringLiteral("nothing"), false, true), -1);
    QCOMPARE(selection(*single), QList<qint32>{1});

    // A multi-selection list adds the item to its selection.
    auto multi = makeList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                          ListControl::vbMultiSelectExtended);
    multi->setSelected(0, true);
    extras.Init(multi.get());
    QCOMPARE(extras.FindString(QStringLiteral("C"), true, true), 2);
    QCOMPARE(selection(*multi), (QList<qint32>{0, 2}));
}

void tst_CpxListExtras::selectAllAndUnselectAll()
{
    auto single
        = makeList({QStringLiteral("a"), QStringLiteral("b")}, ListControl::vbMultiSelectNone);
    single->setSelected(1, true);
    CpxListExtras extras;
    extras.Init(single.get());
    const auto singleError
        = qMakePair(CpxListExtras::kErrSingleSelect,
                    QStringLiteral("Invalid function call for single select listbox"));
    QCOMPARE(errorOf([&] { extras.SelectAll(); }), singleError);
    QCOMPARE(errorOf([&] { extras.UnSelectAll(); }), singleError);
    QCOMPARE(selection(*single), QList<qint32>{1});

    auto multi = makeList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                          ListControl::vbMultiSelectSimple);
    extras.Init(multi.get());
    extras.SelectAll();
    QCOMPARE(extras.SelCount(), 3);
    extras.UnSelectAll();
    QCOMPARE(extras.SelCount(), 0);
}

void tst_CpxListExtras::removeSelectedItems_data()
{
    QTest::addColumn<int>("multiSelect");
    QTest::addColumn<QList<qint32>>("selected");
    QTest::addColumn<QStringList>("left");

    const QStringList none;
    QTest::newRow("every item selected empties the list")
        << int(ListControl::vbMultiSelectExtended) << QList<qint32>{0, 1, 2, 3, 4} << none;
    QTest::newRow("items 1, 3 and 4 go, lowest first")
        << int(ListControl::vbMultiSelectExtended) << QList<qint32>{1, 3, 4}
        << QStringList{QStringLiteral("i0"), QStringLiteral("i2")};
    QTest::newRow("nothing selected removes nothing")
        << int(ListControl::vbMultiSelectExtended) << QList<qint32>{}
        << QStringList{QStringLiteral("i0"), QStringLiteral("i1"), QStringLiteral("i2"),
                       QStringLiteral("i3"), QStringLiteral("i4")};
    QTest::newRow("a single-selection list removes nothing")
        << int(ListControl::vbMultiSelectNone) << QList<qint32>{2}
        << QStringList{QStringLiteral("i0"), QStringLiteral("i1"), QStringLiteral("i2"),
                       QStringLiteral("i3"), QStringLiteral("i4")};
}

void tst_CpxListExtras::removeSelectedItems()
{
    QFETCH(int, multiSelect);
    QFETCH(QList<qint32>, selected);
    QFETCH(QStringList, left);
    auto list = makeList({QStringLiteral("i0"), QStringLiteral("i1"), QStringLiteral("i2"),
                          QStringLiteral("i3"), QStringLiteral("i4")},
                         multiSelect);
    for (qint32 row : selected)
        list->setSelected(row, true);
    CpxListExtras extras;
    extras.Init(list.get());
    extras.RemoveSelectedItems();
    QCOMPARE(items(*list), left);
}

void tst_CpxListExtras::removeItemByName()
{
    auto list = makeList(
        {QStringLiteral("Same"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("same")},
        ListControl::vbMultiSelectNone);
    CpxListExtras extras;
    extras.Init(list.get());
    // The search starts after item 0, so of two equal items the later one goes.
    extras.RemoveItemByName(QStringLiteral("SAME"));
    QCOMPARE(items(*list),
             (QStringList{QStringLiteral("Same"), QStringLiteral("a"), QStringLiteral("b")}));
    extras.RemoveItemByName(QStringLiteral("same"));
    QCOMPARE(items(*list), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));

    QCOMPARE(errorOf([&] { extras.RemoveItemByName(QStringLiteral("c")); }),
             qMakePair(CpxListExtras::kErrRemove,
                       QStringLiteral("Cant find the specified item in the list: c")));
    list->Clear();
    QCOMPARE(errorOf([&] { extras.RemoveItemByName(QStringLiteral("a")); }),
             qMakePair(CpxListExtras::kErrRemove,
                       QStringLiteral("You can't remove items from an empty list box.")));
}

void tst_CpxListExtras::ctrlAInAWrappedListBox()
{
    auto multi = makeList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                          ListControl::vbMultiSelectExtended);
    multi->show();
    QVERIFY(QTest::qWaitForWindowExposed(multi.get()));
    // Unwrapped, the list box has no select-all key of its own.
    QTest::keyClick(multi.get(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(selection(*multi), QList<qint32>());

    CpxListExtras extras;
    extras.Init(multi.get());
    QList<int> seenAfter;
    connect(multi.get(), &ListBox::KeyPress, this,
            [&seenAfter](int *KeyAscii) { seenAfter << *KeyAscii; });
    QTest::keyClick(multi.get(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(selection(*multi), (QList<qint32>{0, 1, 2}));
    // The object's handler discarded the key before anything after it saw it.
    QCOMPARE(seenAfter, QList<int>{0});

    // In a single-selection list the key passes unchanged and selects nothing.
    auto single
        = makeList({QStringLiteral("a"), QStringLiteral("b")}, ListControl::vbMultiSelectNone);
    CpxListExtras other;
    other.Init(single.get());
    int ascii = 1;
    other.mlstTrueListBox_KeyPress(ascii);
    QCOMPARE(ascii, 1);
    QCOMPARE(selection(*single), QList<qint32>());
}

void tst_CpxListExtras::fileListBoxIsWrappedButNotHooked()
{
    TestTree tree;
    tree.create({QStringLiteral("a.txt"), QStringLiteral("b.txt")});
    FileListBox files;
    files.setPath(tree.root());
    auto plain
        = makeList({QStringLiteral("x"), QStringLiteral("y")}, ListControl::vbMultiSelectExtended);
    files.show();
    plain->show();
    QVERIFY(QTest::qWaitForWindowExposed(&files));
    QVERIFY(QTest::qWaitForWindowExposed(plain.get()));

    CpxListExtras extras;
    extras.Init(plain.get());
    extras.Init(&files);

    // Wrapped: the object works on the file list's entries.
    extras.SelectAll();
    QCOMPARE(extras.SelCount(), 2);
    extras.UnSelectAll();
    QCOMPARE(extras.SelCount(), 0);
    QCOMPARE(extras.FindString(QStringLiteral("B.TXT"), true), 1);
    // Its entries are the folder's; they cannot be removed through the object.
    files.setSelected(0, true);
    QCOMPARE(errorOf([&] { extras.RemoveSelectedItems(); }).first, 438);
    QCOMPARE(files.ListCount(), 2);
    files.setSelected(0, false);

    // Not hooked: Ctrl+A in the file list is left to whoever handles its keys; the object
    // neither selects nor takes the key.
    QList<int> seenAfter;
    connect(&files, &FileListBox::KeyUp, this,
            [&seenAfter](int *KeyCode, int) { seenAfter << *KeyCode; });
    QTest::keyRelease(&files, Qt::Key_A, Qt::ControlModifier); // then Ctrl's own release
    QCOMPARE(seenAfter.value(0), 65);
    QCOMPARE(selection(files), QList<qint32>());

    // The list box wrapped before stays hooked: Ctrl+A there still selects its items, and only
    // its items.
    QTest::keyClick(plain.get(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(selection(*plain), (QList<qint32>{0, 1}));
    QCOMPARE(selection(files), QList<qint32>());
}

void tst_CpxListExtras::unboundObjectRaises91()
{
    CpxListExtras extras;
    QCOMPARE(errorOf([&] { extras.SelCount(); }).first, 91);
    QCOMPARE(errorOf([&] { extras.FindString(QStringLiteral("a")); }).first, 91);
    QCOMPARE(errorOf([&] { extras.SelItem(0); }).first, 91);
}

QTEST_MAIN(tst_CpxListExtras)
#include "tst_listextras.moc"
