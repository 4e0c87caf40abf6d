#pragma once

#include "platform/forms/listbox.h"
#include "platform/forms/listcontrol.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

// What the list controls lack: the selected items of a multi-selection list as a snapshot,
// select-all and unselect-all, search with optional selection, removal of the selected items
// or of an item by its text, and Ctrl+A for a plain list box.
//
// Misuse raises platform::VbError with a number from vbObjectError and a fixed description.
// Every member but Init and setListBox raises error 91 until a list is wrapped.
class CpxListExtras : public QObject
{
    Q_OBJECT
public:
    static constexpr qint32 kErrInvalidIndex = qint32(0x80040002);
    static constexpr qint32 kErrSingleSelect = qint32(0x80040004);
    static constexpr qint32 kErrRemove = qint32(0x80040000);

    explicit CpxListExtras(QObject *parent = nullptr);

    void setListBox(platform::ListControl *plstList) { Init(plstList); }
    platform::ListControl *ListBox() const { return m_list; }

    // Runs Refresh and returns the number of selected items, -1 for a single-selection list.
    qint32 SelCount();
    // The text and the list index of the plIndex-th selected item (from 0) as of the last
    // Refresh; an index at or past the count raises kErrInvalidIndex, a negative one error 9.
    QString SelItem(qint32 plIndex) const;
    qint32 SelIndex(qint32 plIndex) const;

    void Init(platform::ListControl *plstList);
    void Refresh();

    // The index of the first item after plStartIndex (-1: from the top; the search wraps)
    // whose text begins with, or with pbExact is, psSearchString, ignoring case; -1 for none.
    // With pbSelect the item found is selected too (added to the selection of a
    // multi-selection list).
    qint32 FindString(const QString &psSearchString, bool pbExact = false, bool pbSelect = false,
                      qint32 plStartIndex = -1);

    // Raise kErrSingleSelect for a single-selection list.
    void SelectAll();
    void UnSelectAll();

    // Works on a plain list box; the file list box has no items of the program's to remove and
    // raises error 438.
    void RemoveSelectedItems();
    // Raises kErrRemove for an empty list and for a text no item has.
    void RemoveItemByName(const QString &ListValue);

    // Ctrl+A (KeyAscii 1) in a wrapped multi-selection list box selects every item, and the key
    // is discarded.
    void mlstTrueListBox_KeyPress(int &KeyAscii);

private:
    platform::ListControl *list() const;
    platform::ListBox *plainList() const;

    QPointer<platform::ListControl> m_list;
    qint32 m_selectedCount = 0;
    QList<qint32> m_selectedIndexes;
    QPointer<platform::ListBox> mlstTrueListBox;
    QMetaObject::Connection m_keyPress;
};
