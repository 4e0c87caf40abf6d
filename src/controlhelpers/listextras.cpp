#include "controlhelpers/listextras.h"

#include "platform/forms/listbox.h"
#include "platform/forms/sendmessage.h"
#include "platform/runtime/vberror.h"

using namespace platform;

CpxListExtras::CpxListExtras(QObject *parent)
    : QObject(parent)
{ }

ListControl *CpxListExtras::list() const
{
    if (!m_list)
        raiseError(91);
    return m_list;
}

platform::ListBox *CpxListExtras::plainList() const
{
    auto *plain = qobject_cast<platform::ListBox *>(list());
    if (!plain)
        raiseError(438, QString(), tr("Object doesn't support this property or method"));
    return plain;
}

void CpxListExtras::Init(ListControl *plstList)
{
    m_list = plstList;
    if (auto *plain = qobject_cast<platform::ListBox *>(plstList)) {
        // Wrapping another kind of control leaves an earlier list box hooked.
        disconnect(m_keyPress);
        mlstTrueListBox = plain;
        m_keyPress = connect(plain, &platform::ListBox::KeyPress, this,
                             [this](int *KeyAscii) { mlstTrueListBox_KeyPress(*KeyAscii); });
    }
    Refresh();
}

void CpxListExtras::Refresh()
{
    ListControl *wrapped = list();
    m_selectedCount = SendMessageA(wrapped, LB_GETSELCOUNT, 0, 0);
    if (m_selectedCount > 0)
        SendMessageA(wrapped, LB_GETSELITEMS, m_selectedCount, &m_selectedIndexes);
}

qint32 CpxListExtras::SelCount()
{
    Refresh();
    return m_selectedCount;
}

qint32 CpxListExtras::SelIndex(qint32 plIndex) const
{
    list();
    if (plIndex >= m_selectedCount)
        raiseError(kErrInvalidIndex, QString(), tr("Invalid array index - index does not exist"));
    if (plIndex < 0 || plIndex >= m_selectedIndexes.size())
        raiseError(9);
    return m_selectedIndexes[plIndex];
}

QString CpxListExtras::SelItem(qint32 plIndex) const
{
    return list()->List(SelIndex(plIndex));
}

qint32 CpxListExtras::FindString(const QString &psSearchString, bool pbExact, bool pbSelect,
                                 qint32 plStartIndex)
{
    ListControl *wrapped = list();
    const qint32 found = SendMessageA(wrapped, pbExact ? LB_FINDSTRINGEXACT : LB_FINDSTRING,
                                      plStartIndex, psSearchString);
    if (pbSelect && found >= 0) {
        // The item found is the one selected, also when a later item begins with the same text.
        if (wrapped->MultiSelect() == ListControl::vbMultiSelectNone)
            SendMessageA(wrapped, LB_SETCURSEL, found, 0);
        else
            SendMessageA(wrapped, LB_SETSEL, -1, found);
    }
    return found;
}

void CpxListExtras::SelectAll()
{
    ListControl *wrapped = list();
    if (wrapped->MultiSelect() == ListControl::vbMultiSelectNone)
        raiseError(kErrSingleSelect, QString(),
                   tr("Invalid function call for single select listbox"));
    SendMessageA(wrapped, LB_SETSEL, -1, -1);
}

void CpxListExtras::UnSelectAll()
{
    ListControl *wrapped = list();
    if (wrapped->MultiSelect() == ListControl::vbMultiSelectNone)
        raiseError(kErrSingleSelect, QString(),
                   tr("Invalid function call for single select listbox"));
    SendMessageA(wrapped, LB_SETSEL, 0, -1);
}

void CpxListExtras::RemoveSelectedItems()
{
    if (SelCount() == 0)
        return;
    if (SelCount() == list()->ListCount())
        plainList()->Clear();
    // The selection is read again before each removal, so the lowest selected item goes first.
    while (SelCount() >= 1)
        plainList()->RemoveItem(SelIndex(0));
}

void CpxListExtras::RemoveItemByName(const QString &ListValue)
{
    ListControl *wrapped = list();
    if (wrapped->ListCount() == 0)
        raiseError(kErrRemove, QString(), tr("You can't remove items from an empty list box."));
    // The search starts after item 0 and looks at item 0 last.
    const qint32 found = SendMessageA(wrapped, LB_FINDSTRINGEXACT, 0, ListValue);
    if (found < 0)
        raiseError(kErrRemove, QString(),
                   tr("Cant find the specified item in the list: %1").arg(ListValue));
    plainList()->RemoveItem(found);
}

void CpxListExtras::mlstTrueListBox_KeyPress(int &KeyAscii)
{
    if (KeyAscii == 1 && mlstTrueListBox
        && mlstTrueListBox->MultiSelect() != ListControl::vbMultiSelectNone) {
        // The box the key was pressed in, which stays hooked after another kind of control has
        // been wrapped.
        SendMessageA(mlstTrueListBox, LB_SETSEL, -1, -1);
        KeyAscii = 0;
    }
}
