#pragma once

#include <QAbstractItemModel>
#include <QItemSelectionModel>
#include <QListView>
#include <QStringList>

namespace platform {

class NameListModel;

// What the list box and the file list box share: indexed items, the current item (ListIndex)
// and the selection in one of three modes. Indexes are 32-bit, so a folder of more than 32,767
// files is an ordinary list.
//
// The items are one list of texts behind a view: no object per item, so a list of 100,000
// names costs little more than the names. A list holds its items itself, or shows a model of
// one column that holds them (a folder's listing).
class ListControl : public QListView
{
    Q_OBJECT
public:
    // 0: one item at a time; 1: a click toggles an item; 2: Shift extends from the anchor and
    // Ctrl toggles one item.
    static constexpr int vbMultiSelectNone = 0;
    static constexpr int vbMultiSelectSimple = 1;
    static constexpr int vbMultiSelectExtended = 2;

    explicit ListControl(QWidget *parent = nullptr);

    qint32 ListCount() const;
    // The text of an item; empty outside the list.
    QString List(qint32 index) const;
    // Every item's text, in list order.
    const QStringList &items() const;

    // The current item (in a multi-selection list the one with the focus frame), -1 for none.
    qint32 ListIndex() const;
    // A single-selection list also selects the item; a multi-selection list only moves the focus
    // frame. -1 takes the current item away; any other index outside the list raises error 380.
    void setListIndex(qint32 NewVal);

    // Raise error 381 for an index outside the list.
    bool Selected(qint32 index) const;
    void setSelected(qint32 index, bool NewVal);
    // Selects all these items (in any order, repeats allowed) in one change of the selection, as
    // setSelected(index, true) for each would; raises error 381 for an index outside the list
    // before selecting any.
    void selectItems(QList<qint32> indexes);

    int MultiSelect() const;
    void setMultiSelect(int NewVal);

    // The number of selected items, and their indexes in ascending order.
    qint32 selectedCount() const;
    QList<qint32> selectedIndexes32() const;

    // The row of an item in the view; nothing is checked.
    QModelIndex itemIndex(qint32 index) const;
    // Makes an item current with `how` applied to the selection, and scrolls it into view.
    void makeCurrent(qint32 index, QItemSelectionModel::SelectionFlags how);
    // Where an item is drawn in the viewport.
    QRect itemRect(qint32 index) const { return visualRect(itemIndex(index)); }

signals:
    // The set of selected items changed, by the user or by the program.
    void itemSelectionChanged();

protected:
    // A list that shows `shown`, whose rows are `texts`: a list that stays where it is while the
    // model lives, and changes only within the model's own reset and row signals. The list takes
    // the model as its child; the item calls below are for a list that holds its items itself.
    ListControl(QAbstractItemModel *shown, const QStringList &texts, QWidget *parent);

    bool event(QEvent *event) override;
    void checkIndex(qint32 index) const;
    // Replaces every item in one change: one reset of the view, painted once.
    void setItems(QStringList texts);
    void insertItem(qint32 index, const QString &text);
    void removeItem(qint32 index);
    void clearItems();

private:
    ListControl(NameListModel *own, QWidget *parent);

    NameListModel *m_own = nullptr; // the items, where the list holds them itself
    const QStringList *m_texts = nullptr; // the texts of the rows shown
};

} // namespace platform
