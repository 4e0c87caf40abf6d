#include "platform/forms/sendmessage.h"

#include "platform/files/casefold.h"
#include "platform/forms/combobox.h"
#include "platform/forms/listcontrol.h"

#include <QComboBox>
#include <QItemSelectionModel>

#include <algorithm>

namespace platform {

namespace {

bool isMultiSelect(const ListControl *list)
{
    return list->MultiSelect() != ListControl::vbMultiSelectNone;
}

// The wrapping search over `count` items whose texts `textAt` gives.
template<typename TextAt>
qint32 findItem(qint32 count, qint32 start, const QString &text, bool exact, TextAt textAt)
{
    if (count <= 0)
        return LB_ERR;
    if (start < -1 || start >= count)
        start = -1;
    const QString wanted = foldName(text);
    for (qint32 k = 1; k <= count; ++k) {
        const qint32 i = (start + k) % count;
        const QString item = textAt(i);
        const bool hit = exact
            ? namesEqualFolded(item, text)
            : item.size() >= wanted.size() && foldName(item.left(wanted.size())) == wanted;
        if (hit)
            return i;
    }
    return LB_ERR;
}

void chooseComboItem(QComboBox *combo, qint32 index)
{
    if (auto *own = qobject_cast<ComboBox *>(combo)) {
        own->chooseQuietly(index);
        return;
    }
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
    if (index >= 0 && index < combo->count() && combo->isEditable())
        combo->setEditText(combo->itemText(index));
}

qint32 listMessage(ListControl *list, quint32 msg, qint32 wParam, qint32 lParam)
{
    const qint32 count = list->ListCount();
    const bool multi = isMultiSelect(list);
    switch (msg) {
    case LB_GETCOUNT:
        return count;
    case LB_GETCURSEL:
        if (multi)
            return list->ListIndex();
        return list->selectionModel()->hasSelection()
            ? qint32(list->selectionModel()->selectedRows().value(0).row())
            : LB_ERR;
    case LB_GETSEL:
        if (wParam < 0 || wParam >= count)
            return LB_ERR;
        return list->Selected(wParam) ? 1 : 0;
    case LB_SETCURSEL:
        if (multi)
            return LB_ERR;
        if (wParam < 0 || wParam >= count) {
            list->clearSelection();
            return LB_ERR;
        }
        list->makeCurrent(wParam, QItemSelectionModel::ClearAndSelect);
        return wParam;
    case LB_SETSEL: {
        if (!multi || lParam < -1 || lParam >= count)
            return LB_ERR;
        if (lParam == -1) {
            if (wParam == 0)
                list->clearSelection();
            else if (count > 0)
                list->selectionModel()->select(
                    QItemSelection(list->itemIndex(0), list->itemIndex(count - 1)),
                    QItemSelectionModel::Select);
            return 0;
        }
        list->setSelected(lParam, wParam != 0);
        return 0;
    }
    case LB_GETSELCOUNT:
        return multi ? list->selectedCount() : LB_ERR;
    default:
        return 0;
    }
}

qint32 comboMessage(QComboBox *combo, quint32 msg, qint32 wParam)
{
    switch (msg) {
    case CB_GETCOUNT:
        return qint32(combo->count());
    case CB_GETCURSEL:
        if (auto *own = qobject_cast<ComboBox *>(combo))
            return own->ListIndex();
        return qint32(combo->currentIndex());
    case CB_SETCURSEL:
        chooseComboItem(combo, wParam);
        return wParam >= 0 && wParam < combo->count() ? wParam : CB_ERR;
    default:
        return 0;
    }
}

} // namespace

qint32 SendMessageA(QWidget *hWnd, quint32 msg, qint32 wParam, qint32 lParam)
{
    if (auto *list = qobject_cast<ListControl *>(hWnd))
        return listMessage(list, msg, wParam, lParam);
    if (auto *combo = qobject_cast<QComboBox *>(hWnd))
        return comboMessage(combo, msg, wParam);
    return 0;
}

qint32 SendMessageA(QWidget *hWnd, quint32 msg, qint32 wParam, const QString &lParam)
{
    if (auto *list = qobject_cast<ListControl *>(hWnd)) {
        if (msg != LB_FINDSTRING && msg != LB_FINDSTRINGEXACT && msg != LB_SELECTSTRING)
            return 0;
        const qint32 found = findItem(list->ListCount(), wParam, lParam, msg == LB_FINDSTRINGEXACT,
                                      [list](qint32 i) { return list->List(i); });
        if (msg == LB_SELECTSTRING && found != LB_ERR) {
            if (isMultiSelect(list)) {
                // A multi-selection list adds the item to its selection and moves the focus frame.
                list->makeCurrent(found, QItemSelectionModel::Select);
            } else {
                list->makeCurrent(found, QItemSelectionModel::ClearAndSelect);
            }
        }
        return found;
    }
    if (auto *combo = qobject_cast<QComboBox *>(hWnd)) {
        if (msg != CB_FINDSTRING && msg != CB_FINDSTRINGEXACT && msg != CB_SELECTSTRING)
            return 0;
        const qint32 found
            = findItem(qint32(combo->count()), wParam, lParam, msg == CB_FINDSTRINGEXACT,
                       [combo](qint32 i) { return combo->itemText(i); });
        if (msg == CB_SELECTSTRING && found != CB_ERR)
            chooseComboItem(combo, found);
        return found;
    }
    return 0;
}

qint32 SendMessageA(QWidget *hWnd, quint32 msg, qint32 wParam, QList<qint32> *lParam)
{
    auto *list = qobject_cast<ListControl *>(hWnd);
    if (!list || msg != LB_GETSELITEMS || !lParam)
        return 0;
    if (!isMultiSelect(list))
        return LB_ERR;
    const QList<qint32> rows = list->selectedIndexes32();
    const qsizetype given = std::clamp<qsizetype>(wParam, 0, rows.size());
    *lParam = rows.first(given);
    return qint32(given);
}

} // namespace platform
