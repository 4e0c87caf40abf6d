#include "platform/forms/listcontrol.h"

#include "platform/forms/focusmark.h"
#include "platform/runtime/vberror.h"

#include <QAbstractListModel>

#include <algorithm>

namespace platform {

// The items' texts as a model of one column.
class NameListModel : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(texts.size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= texts.size())
            return {};
        if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::AccessibleTextRole)
            return texts.at(index.row());
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren
                               : Qt::NoItemFlags;
    }

    void reset(QStringList replacement)
    {
        beginResetModel();
        texts = std::move(replacement);
        endResetModel();
    }

    void insert(qint32 row, const QString &text)
    {
        beginInsertRows(QModelIndex(), row, row);
        texts.insert(row, text);
        endInsertRows();
    }

    void remove(qint32 row)
    {
        beginRemoveRows(QModelIndex(), row, row);
        texts.removeAt(row);
        endRemoveRows();
    }

    QStringList texts;
};

ListControl::ListControl(QWidget *parent)
    : ListControl(new NameListModel, parent)
{ }

ListControl::ListControl(NameListModel *own, QWidget *parent)
    : ListControl(own, own->texts, parent)
{
    m_own = own;
}

ListControl::ListControl(QAbstractItemModel *shown, const QStringList &texts, QWidget *parent)
    : QListView(parent)
    , m_texts(&texts)
{
    shown->setParent(this);
    setModel(shown);
    // Every row has the same height, which keeps the layout of a list of 100,000 names cheap.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ListControl::itemSelectionChanged);
}

qint32 ListControl::ListCount() const
{
    return qint32(m_texts->size());
}

QString ListControl::List(qint32 index) const
{
    return index >= 0 && index < m_texts->size() ? m_texts->at(index) : QString();
}

const QStringList &ListControl::items() const
{
    return *m_texts;
}

qint32 ListControl::ListIndex() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? qint32(current.row()) : -1;
}

QModelIndex ListControl::itemIndex(qint32 index) const
{
    return model()->index(index, 0);
}

void ListControl::makeCurrent(qint32 index, QItemSelectionModel::SelectionFlags how)
{
    const QModelIndex row = itemIndex(index);
    selectionModel()->setCurrentIndex(row, how);
    scrollTo(row);
}

void ListControl::setListIndex(qint32 NewVal)
{
    if (NewVal == -1) {
        if (MultiSelect() == vbMultiSelectNone)
            clearSelection();
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        return;
    }
    if (NewVal < 0 || NewVal >= ListCount())
        raiseError(380);
    makeCurrent(NewVal,
                MultiSelect() == vbMultiSelectNone ? QItemSelectionModel::ClearAndSelect
                                                   : QItemSelectionModel::NoUpdate);
}

void ListControl::checkIndex(qint32 index) const
{
    if (index < 0 || index >= ListCount())
        raiseError(381);
}

bool ListControl::Selected(qint32 index) const
{
    checkIndex(index);
    return selectionModel()->isSelected(itemIndex(index));
}

void ListControl::setSelected(qint32 index, bool NewVal)
{
    checkIndex(index);
    if (MultiSelect() == vbMultiSelectNone && NewVal) {
        // One selected item at most: selecting one replaces the other and makes it current.
        selectionModel()->setCurrentIndex(itemIndex(index), QItemSelectionModel::ClearAndSelect);
        return;
    }
    selectionModel()->select(itemIndex(index),
                             NewVal ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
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
    const auto addRun = [&] { selection.select(itemIndex(first), itemIndex(last)); };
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

void ListControl::setItems(QStringList texts)
{
    Q_ASSERT(m_own);
    m_own->reset(std::move(texts));
}

void ListControl::insertItem(qint32 index, const QString &text)
{
    Q_ASSERT(m_own);
    m_own->insert(index, text);
}

void ListControl::removeItem(qint32 index)
{
    Q_ASSERT(m_own);
    m_own->remove(index);
}

void ListControl::clearItems()
{
    Q_ASSERT(m_own);
    m_own->reset({});
}

bool ListControl::event(QEvent *event)
{
    const bool handled = QListView::event(event);
    showFocusMark(*this, *event);
    return handled;
}

} // namespace platform
