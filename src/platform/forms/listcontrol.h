#pragma once

#include <QListWidget>

namespace platform {

// What the list box and the file list box share: indexed items, the current item (ListIndex)
// and the selection in one of three modes. Indexes are 32-bit, so a folder of more than 32,767
// files is an ordinary list.
class ListControl : public QListWidget
{
    Q_OBJECT
public:
    // 0: one item at a time; 1: a click toggles an item; 2: Shift extends from the anchor and
    // Ctrl toggles one item.
    static constexpr int vbMultiSelectNone = 0;
    static constexpr int vbMultiSelectSimple = 1;
    static constexpr int vbMultiSelectExtended = 2;

    explicit ListControl(QWidget *parent = nullptr);

    qint32 ListCount() const { return qint32(count()); }
    // The text of an item; empty outside the list.
    QString List(qint32 index) const;

    // The current item (in a multi-selection list the one with the focus frame), -1 for none.
    qint32 ListIndex() const { return qint32(currentRow()); }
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

protected:
    void checkIndex(qint32 index) const;
};

} // namespace platform
