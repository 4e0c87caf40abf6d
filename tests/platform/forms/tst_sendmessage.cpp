#include "platform/forms/combobox.h"
#include "platform/forms/listbox.h"
#include "platform/forms/sendmessage.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace platform;

namespace {

const QStringList kItems{QStringLiteral("Apple"), QStringLiteral("banana"),
                         QStringLiteral("APRICOT"), QStringLiteral("cherry"),
                         QStringLiteral("apple")};

void fill(ListBox &list, int multiSelect)
{
    list.setMultiSelect(multiSelect);
    for (const QString &item : kItems)
        list.AddItem(item);
}

QList<qint32> selection(const ListBox &list)
{
    QList<qint32> rows;
    for (qint32 i = 0; i < list.ListCount(); ++i) {
        if (list.Selected(i))
            rows << i;
    }
    return rows;
}

} // namespace

class tst_SendMessage : public QObject
{
    Q_OBJECT

private slots:
    void search_data();
    void search();
    void searchInEmptyList();
    void selectionMessagesOfAMultiSelectionList();
    void selectionMessagesOfASingleSelectionList();
    void selectStringInAMultiSelectionListAddsTheItem();
    void comboSelectionRaisesNoEvents();
    void otherWindowsAnswerZero();
};

void tst_SendMessage::search_data()
{
    QTest::addColumn<quint32>("message");
    QTest::addColumn<qint32>("start");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint32>("expected");

    QTest::newRow("prefix from the top ignores case")
        << LB_FINDSTRING << -1 << QStringLiteral("ap") << 0;
    QTest::newRow("prefix starts after the given item")
        << LB_FINDSTRING << 0 << QStringLiteral("ap") << 2;
    QTest::newRow("prefix search wraps to the top")
        << LB_FINDSTRING << 4 << QStringLiteral("ap") << 0;
    QTest::newRow("the given item is examined last")
        << LB_FINDSTRING << 1 << QStringLiteral("ban") << 1;
    QTest::newRow("a start past the end searches from the top")
        << LB_FINDSTRING << 99 << QStringLiteral("ch") << 3;
    QTest::newRow("no item begins with it")
        << LB_FINDSTRING << -1 << QStringLiteral("pear") << LB_ERR;
    QTest::newRow("a longer text is no prefix")
        << LB_FINDSTRING << -1 << QStringLiteral("apples") << LB_ERR;
    QTest::newRow("empty text matches the next item") << LB_FINDSTRING << 2 << QString() << 3;
    QTest::newRow("exact ignores case") << LB_FINDSTRINGEXACT << -1 << QStringLiteral("APPLE") << 0;
    QTest::newRow("exact wraps past the start")
        << LB_FINDSTRINGEXACT << 0 << QStringLiteral("apple") << 4;
    QTest::newRow("exact is no prefix search")
        << LB_FINDSTRINGEXACT << -1 << QStringLiteral("apri") << LB_ERR;
    QTest::newRow("combo prefix") << CB_FINDSTRING << 2 << QStringLiteral("AP") << 4;
    QTest::newRow("combo exact") << CB_FINDSTRINGEXACT << -1 << QStringLiteral("Cherry") << 3;
}

void tst_SendMessage::search()
{
    QFETCH(quint32, message);
    QFETCH(qint32, start);
    QFETCH(QString, text);
    QFETCH(qint32, expected);

    ListBox list;
    fill(list, ListControl::vbMultiSelectNone);
    ComboBox combo;
    for (const QString &item : kItems)
        combo.AddItem(item);
    QWidget *window = message == CB_FINDSTRING || message == CB_FINDSTRINGEXACT
        ? static_cast<QWidget *>(&combo)
        : static_cast<QWidget *>(&list);
    QCOMPARE(SendMessageA(window, message, start, text), expected);
    // A search alone selects nothing.
    QCOMPARE(selection(list), QList<qint32>());
    QCOMPARE(combo.ListIndex(), -1);
}

void tst_SendMessage::searchInEmptyList()
{
    ListBox list;
    QCOMPARE(SendMessageA(&list, LB_FINDSTRING, -1, QString()), LB_ERR);
    QCOMPARE(SendMessageA(&list, LB_SELECTSTRING, -1, QStringLiteral("a")), LB_ERR);
}

void tst_SendMessage::selectionMessagesOfAMultiSelectionList()
{
    ListBox list;
    fill(list, ListControl::vbMultiSelectExtended);

    QCOMPARE(SendMessageA(&list, LB_GETSELCOUNT, 0, 0), 0);
    QCOMPARE(SendMessageA(&list, LB_SETSEL, -1, -1), 0);
    QCOMPARE(SendMessageA(&list, LB_GETSELCOUNT, 0, 0), 5);
    QCOMPARE(SendMessageA(&list, LB_SETSEL, 0, 2), 0);
    QCOMPARE(SendMessageA(&list, LB_SETSEL, 0, 5), LB_ERR);
    QCOMPARE(SendMessageA(&list, LB_GETSEL, 2, 0), 0);
    QCOMPARE(SendMessageA(&list, LB_GETSEL, 3, 0), 1);

    QList<qint32> rows;
    QCOMPARE(SendMessageA(&list, LB_GETSELITEMS, 10, &rows), 4);
    QCOMPARE(rows, (QList<qint32>{0, 1, 3, 4}));
    QCOMPARE(SendMessageA(&list, LB_GETSELITEMS, 2, &rows), 2);
    QCOMPARE(rows, (QList<qint32>{0, 1}));

    // A current-selection message is for single-selection lists only.
    QCOMPARE(SendMessageA(&list, LB_SETCURSEL, 1, 0), LB_ERR);
    QCOMPARE(SendMessageA(&list, LB_SETSEL, 0, -1), 0);
    QCOMPARE(selection(list), QList<qint32>());
}

void tst_SendMessage::selectionMessagesOfASingleSelectionList()
{
    ListBox list;
    fill(list, ListControl::vbMultiSelectNone);

    QCOMPARE(SendMessageA(&list, LB_GETSELCOUNT, 0, 0), LB_ERR);
    QList<qint32> rows{7};
    QCOMPARE(SendMessageA(&list, LB_GETSELITEMS, 5, &rows), LB_ERR);
    QCOMPARE(rows, QList<qint32>{7});
    QCOMPARE(SendMessageA(&list, LB_SETSEL, -1, -1), LB_ERR);

    QCOMPARE(SendMessageA(&list, LB_SETCURSEL, 3, 0), 3);
    QCOMPARE(selection(list), QList<qint32>{3});
    QCOMPARE(SendMessageA(&list, LB_GETCURSEL, 0, 0), 3);
    QCOMPARE(SendMessageA(&list, LB_SELECTSTRING, 3, QStringLiteral("ap")), 4);
    QCOMPARE(selection(list), QList<qint32>{4});
    QCOMPARE(list.ListIndex(), 4);
    // An unsuccessful search leaves the selection alone.
    QCOMPARE(SendMessageA(&list, LB_SELECTSTRING, -1, QStringLiteral("zz")), LB_ERR);
    QCOMPARE(selection(list), QList<qint32>{4});
    QCOMPARE(SendMessageA(&list, LB_SETCURSEL, -1, 0), LB_ERR);
    QCOMPARE(selection(list), QList<qint32>());
}

void tst_SendMessage::selectStringInAMultiSelectionListAddsTheItem()
{
    ListBox list;
    fill(list, ListControl::vbMultiSelectExtended);
    list.setSelected(1, true);
    QCOMPARE(SendMessageA(&list, LB_SELECTSTRING, -1, QStringLiteral("ch")), 3);
    QCOMPARE(selection(list), (QList<qint32>{1, 3}));
    QCOMPARE(list.ListIndex(), 3);
}

void tst_SendMessage::comboSelectionRaisesNoEvents()
{
    ComboBox combo;
    for (const QString &item : kItems)
        combo.AddItem(item);
    combo.setText(QStringLiteral("typed"));
    QSignalSpy changes(&combo, &ComboBox::Change);
    QSignalSpy clicks(&combo, &ComboBox::Click);

    QCOMPARE(SendMessageA(&combo, CB_SELECTSTRING, -1, QStringLiteral("CH")), 3);
    QCOMPARE(combo.Text(), QStringLiteral("cherry"));
    QCOMPARE(combo.ListIndex(), 3);
    QCOMPARE(SendMessageA(&combo, CB_GETCURSEL, 0, 0), 3);
    QCOMPARE(SendMessageA(&combo, CB_SELECTSTRING, -1, QStringLiteral("zz")), CB_ERR);
    QCOMPARE(combo.Text(), QStringLiteral("cherry"));
    QCOMPARE(SendMessageA(&combo, CB_SETCURSEL, 1, 0), 1);
    QCOMPARE(combo.Text(), QStringLiteral("banana"));
    QCOMPARE(SendMessageA(&combo, CB_SETCURSEL, -1, 0), CB_ERR);
    QCOMPARE(combo.Text(), QString());
    QCOMPARE(combo.ListIndex(), -1);
    QCOMPARE(SendMessageA(&combo, CB_GETCOUNT, 0, 0), 5);
    QCOMPARE(changes.count(), 0);
    QCOMPARE(clicks.count(), 0);
}

void tst_SendMessage::otherWindowsAnswerZero()
{
    QLineEdit edit;
    QCOMPARE(SendMessageA(&edit, LB_FINDSTRING, -1, QStringLiteral("a")), 0);
    QCOMPARE(SendMessageA(nullptr, LB_GETCOUNT, 0, 0), 0);
    ListBox list;
    fill(list, ListControl::vbMultiSelectNone);
    QCOMPARE(SendMessageA(&list, CB_FINDSTRING, -1, QStringLiteral("a")), 0);
}

QTEST_MAIN(tst_SendMessage)
#include "tst_sendmessage.moc"
