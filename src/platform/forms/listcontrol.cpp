#include "platform/forms/listcontrol.h"

#include "platform/runtime/vberror.h"

#include <QItemSelectionModel>

#include <algorithm>

namespace platform {

ListControl::ListControl(QWidget *parent)
    : QListWidget(parent)
{
    // Every row has the same height, which keeps the layout of a list of 100,000 names cheap.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

QString ListControl::List(qint32 index) const
{
    const QListWidgetItem *entry = item(index);
    return entry ? entry->text() : QString();
}

void ListControl::setListIndex(qint32 NewVal)
{
    if (NewVal == -1) {
        if (MultiSelect() == vbMultiSelectNone)
            clearSelection();
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        return;
    }
    if (NewVal < 0 || NewVal >= count())
        raiseError(380);
    if (MultiSelect() == vbMultiSelectNone)
        setCurrentRow(NewVal, QItemSelectionModel::ClearAndSelect);
    else
        setCurrentRow(NewVal, QItemSelectionModel::NoUpdate);
    scrollToItem(item(NewVal));
}

void ListControl::checkIndex(qint32 index) const
{
    if (index < 0 || index >= count())
        raiseError(381, QString(), QStringLiteral("Invalid property array index"));
}

bool ListControl::Selected(qint32 index) const
{
    checkIndex(index);
    return item(index)->isSelected();
}

void ListControl::setSelected(qint32 index, bool NewVal)
{
    checkIndex(index);
    if (MultiSelect() == vbMultiSelectNone) {
        // One selected item at most: selecting one replaces the other and makes it current.
        if (NewVal)
            setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
        else
            item(index)->setSelected(false);
        return;
    }
    item(index)->setSelected(NewVal);
}

void ListControl::selectItems(QList<qint32> indexes)
{
    for (const qint32 index : std::as_const(indexes))
        checkIndex(index);
    if (indexes.isEmpty())
        return;
    if (MultiSelect() == vbMultiSelectNone) {
        setSelected(indexes.last(), true);
        return;
    }
    // Runs of neighbouring items become one range each.
    std::sort(indexes.begin(), indexes.end());
    QItemSelection selection;
    qint32 first = indexes.first();
    qint32 last = first;
    const auto addRun
        = [&] { selection.select(model()->index(first, 0), model()->index(last, 0)); };
    for (const qint32 index : std::as_const(indexes)) {
        if (index <= last + 1) {
            last = std::max(last, index);
            continue;
        }
        addRun();
        first = last = index;
    }
    addRun();
    selectionModel()->select(selection, QItemSelectionModel::Select);
}

int ListControl::MultiSelect() const
{
    switch (selectionMode()) {
    case QAbstractItemView::MultiSelection:
        return vbMultiSelectSimple;
    case QAbstractItemView::ExtendedSelection:
        return vbMultiSelectExtended;
    default:
        return vbMultiSelectNone;
    }
}

void ListControl::setMultiSelect(int NewVal)
{
    switch (NewVal) {
    case vbMultiSelectNone:
        setSelectionMode(QAbstractItemView::SingleSelection);
        break;
    case vbMultiSelectSimple:
        setSelectionMode(QAbstractItemView::MultiSelection);
        break;
    case vbMultiSelectExtended:
        setSelectionMode(QAbstractItemView::ExtendedSelection);
        break;
    default:
        raiseError(380);
    }
}

qint32 ListControl::selectedCount() const
{
    return qint32(selectedIndexes32().size());
}

QList<qint32> ListControl::selectedIndexes32() const
{
    QList<qint32> rows;
    for (const QItemSelectionRange &range : selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.append(row);
    }
    // The ranges of a selection may overlap after toggling clicks.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

} // namespace platform
