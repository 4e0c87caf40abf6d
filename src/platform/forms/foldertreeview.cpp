#include "platform/forms/foldertreeview.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QPersistentModelIndex>
#include <QScrollBar>
#include <QScopeGuard>

#include <algorithm>

namespace platform {

namespace {

// A folder the tree lists: it exists and neither it nor a folder above it is hidden (the model
// finds hidden folders although it does not list them).
bool shownFolder(const QString &path)
{
    return QFileInfo(path).isDir() && !path.contains(QStringLiteral("/."));
}

} // namespace

FolderTreeview::FolderTreeview(QWidget *parent)
    : QTreeView(parent)
    , m_model(new QFileSystemModel(this))
{
    m_model->setFilter(QDir::Dirs | QDir::Drives | QDir::NoDotAndDotDot);
    m_model->setReadOnly(true);
    m_model->setRootPath(QString());
    // Connected before the view and its selection model see the model, so that these run before
    // they move the cursor off rows that go away, and the matching ends (below) after.
    connect(m_model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            &FolderTreeview::modelChanging);
    connect(m_model, &QAbstractItemModel::rowsAboutToBeMoved, this, &FolderTreeview::modelChanging);
    connect(m_model, &QAbstractItemModel::layoutAboutToBeChanged, this,
            &FolderTreeview::modelChanging);
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this,
            &FolderTreeview::modelChanging);
    setModel(m_model);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &FolderTreeview::modelChanged);
    connect(m_model, &QAbstractItemModel::rowsMoved, this, &FolderTreeview::modelChanged);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, &FolderTreeview::modelChanged);
    connect(m_model, &QAbstractItemModel::modelReset, this, &FolderTreeview::modelChanged);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &FolderTreeview::scheduleReveal);
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this] { m_reveal = false; });

    for (int column = 1; column < m_model->columnCount(); ++column)
        hideColumn(column);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setStretchLastSection(true);
}

void FolderTreeview::setSelectedPath(const QString &NewVal)
{
    if (NewVal.isEmpty())
        return;
    m_reveal = true;
    // Climb to the nearest folder the tree shows: the path may be gone, name a file, or lie in
    // or below a hidden folder.
    QString path = QDir::cleanPath(QDir::current().absoluteFilePath(NewVal));
    while (!(shownFolder(path) && moveTo(path)) && path != u"/")
        path = QFileInfo(path).path();
    // The view lays its rows out later; the scroll is made once it has.
    scheduleReveal();
}

bool FolderTreeview::moveTo(const QString &folder)
{
    // The model builds the rows down to the folder at once, from the disk, when it has not read
    // them yet. Expanding may make it read more, so the row is held by a persistent index.
    const QPersistentModelIndex target(m_model->index(folder));
    if (!target.isValid())
        return false;
    for (QModelIndex above = target.parent(); above.isValid(); above = above.parent())
        expand(above);
    if (!target.isValid())
        return false;
    setCurrentIndex(target);
    scrollTo(target);
    return true;
}

void FolderTreeview::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTreeView::currentChanged(current, previous);
    if (m_modelChanging > 0) {
        // The model took the row away (the view then moves the cursor to a neighbour) or moved
        // it: no folder was chosen. Once the model is done, the cursor goes back.
        scheduleKeep();
        return;
    }
    if (!current.isValid()) {
        // The cursor was cleared: no folder is selected, and there is none to raise.
        m_path.clear();
        return;
    }
    const QString path = m_model->filePath(current);
    if (path == m_path)
        return;
    m_path = path;
    if (m_raising)
        return; // a handler moved the selection: raised again once it has returned
    m_raising = true;
    const auto done = qScopeGuard([this] { m_raising = false; });
    QString raised;
    while (raised != m_path) {
        raised = m_path;
        emit FolderChange(raised);
    }
}

void FolderTreeview::scheduleReveal()
{
    if (!m_reveal || m_revealPending)
        return;
    m_revealPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_revealPending = false;
            if (m_reveal && currentIndex().isValid())
                scrollTo(currentIndex());
        },
        Qt::QueuedConnection);
}

void FolderTreeview::mousePressEvent(QMouseEvent *event)
{
    m_reveal = false;
    QTreeView::mousePressEvent(event);
}

void FolderTreeview::wheelEvent(QWheelEvent *event)
{
    m_reveal = false;
    QTreeView::wheelEvent(event);
}

void FolderTreeview::keyPressEvent(QKeyEvent *event)
{
    m_reveal = false;
    QTreeView::keyPressEvent(event);
}

void FolderTreeview::modelChanging()
{
    ++m_modelChanging;
}

void FolderTreeview::modelChanged()
{
    m_modelChanging = std::max(0, m_modelChanging - 1);
    scheduleKeep();
    scheduleReveal();
}

void FolderTreeview::scheduleKeep()
{
    if (m_keepPending || m_path.isEmpty())
        return;
    // Not now: the model is still inside its own update and must not be asked for new rows.
    m_keepPending = true;
    QMetaObject::invokeMethod(this, &FolderTreeview::keepSelection, Qt::QueuedConnection);
}

void FolderTreeview::keepSelection()
{
    m_keepPending = false;
    if (m_path.isEmpty() || m_model->filePath(currentIndex()) == m_path)
        return;
    // Still there: the same path, so currentChanged raises nothing. Gone: the nearest folder
    // above it that the tree shows is selected and raised, as for a path that names none.
    if (!(shownFolder(m_path) && moveTo(m_path)))
        setSelectedPath(m_path);
}

} // namespace platform
