#include "platform/forms/foldertreeview.h"

#include "platform/files/findfile.h"
#include "platform/forms/focusmark.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QPersistentModelIndex>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSet>
#include <QSortFilterProxyModel>

#include <algorithm>
#include <optional>

namespace platform {

namespace {

// An absolute, clean path with each component that exists in its stored spelling, found as the
// program finds every name (an exact spelling first, otherwise a case variant); the components
// from the first one that does not exist on stay as given.
QString storedSpelling(const QString &path)
{
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    QString stored;
    qsizetype i = 0;
    for (; i < parts.size(); ++i) {
        const std::optional<FindData> entry = FindFirstFileA(stored + u'/' + parts.at(i));
        if (!entry)
            break;
        stored += u'/' + entry->cFileName;
    }
    for (; i < parts.size(); ++i)
        stored += u'/' + parts.at(i);
    return stored.isEmpty() ? QStringLiteral("/") : stored;
}

// A folder, or a link to one.
bool isFolder(const QString &path)
{
    return QFileInfo(path).isDir();
}

} // namespace

// The folders of the model without the hidden ones (a name beginning with "."), except those
// the program has named. A named one stays listed, so that rows never go away under the user.
class FolderTreeview::ShownFolders : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    // Lists every hidden folder on the way to `path` from now on.
    void reveal(const QString &path)
    {
        bool added = false;
        for (qsizetype at = path.indexOf(QStringLiteral("/.")); at >= 0;
             at = path.indexOf(QStringLiteral("/."), at + 1)) {
            const qsizetype end = path.indexOf(u'/', at + 1);
            const QString hidden = path.left(end < 0 ? path.size() : end);
            if (!m_revealed.contains(hidden)) {
                m_revealed.insert(hidden);
                added = true;
            }
        }
        if (added)
            invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override
    {
        const auto *files = static_cast<const QFileSystemModel *>(sourceModel());
        const QModelIndex index = files->index(row, 0, parent);
        return !files->fileName(index).startsWith(u'.')
            || m_revealed.contains(files->filePath(index));
    }

private:
    QSet<QString> m_revealed;
};

FolderTreeview::FolderTreeview(QWidget *parent)
    : QTreeView(parent)
    , m_model(new QFileSystemModel(this))
    , m_shown(new ShownFolders(this))
{
    // Hidden folders are read too, so that a named one can be shown; the filter leaves the rest
    // out.
    m_model->setFilter(QDir::Dirs | QDir::Drives | QDir::NoDotAndDotDot | QDir::Hidden);
    m_model->setReadOnly(true);
    m_model->setRootPath(QString());
    m_shown->setSourceModel(m_model);
    // Connected before the view and its selection model see the model, so that these run before
    // they move the cursor off rows that go away, and the matching ends (below) after.
    connect(m_shown, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            &FolderTreeview::modelChanging);
    connect(m_shown, &QAbstractItemModel::rowsAboutToBeMoved, this, &FolderTreeview::modelChanging);
    connect(m_shown, &QAbstractItemModel::layoutAboutToBeChanged, this,
            &FolderTreeview::modelChanging);
    connect(m_shown, &QAbstractItemModel::modelAboutToBeReset, this,
            &FolderTreeview::modelChanging);
    setModel(m_shown);
    connect(m_shown, &QAbstractItemModel::rowsRemoved, this, &FolderTreeview::modelChanged);
    connect(m_shown, &QAbstractItemModel::rowsMoved, this, &FolderTreeview::modelChanged);
    connect(m_shown, &QAbstractItemModel::layoutChanged, this, &FolderTreeview::modelChanged);
    connect(m_shown, &QAbstractItemModel::modelReset, this, &FolderTreeview::modelChanged);
    connect(m_shown, &QAbstractItemModel::rowsInserted, this, &FolderTreeview::scheduleReveal);
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this] { m_reveal = false; });

    for (int column = 1; column < m_shown->columnCount(); ++column)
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
    // The model, like the file system, tells spellings apart; the program's names do not.
    QString path = storedSpelling(QDir::cleanPath(QDir::current().absoluteFilePath(NewVal)));
    m_shown->reveal(path);
    // Climb to the nearest folder: the path may be gone or name a file.
    while (!(isFolder(path) && moveTo(path)) && path != u"/")
        path = QFileInfo(path).path();
    // The view lays its rows out later; the scroll is made once it has.
    scheduleReveal();
}

bool FolderTreeview::moveTo(const QString &folder)
{
    // The model builds the rows down to the folder at once, from the disk, when it has not read
    // them yet. Expanding may make it read more, so the row is held by a persistent index.
    const QPersistentModelIndex target(m_shown->mapFromSource(m_model->index(folder)));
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
    const QString path = m_model->filePath(m_shown->mapToSource(current));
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
    if (m_path.isEmpty() || m_model->filePath(m_shown->mapToSource(currentIndex())) == m_path)
        return;
    // Still there: the same path, so currentChanged raises nothing. Gone: the nearest folder
    // above it is selected and raised, as for a path that names none.
    if (!(isFolder(m_path) && moveTo(m_path)))
        setSelectedPath(m_path);
}

bool FolderTreeview::event(QEvent *event)
{
    const bool handled = QTreeView::event(event);
    showFocusMark(*this, *event);
    return handled;
}

} // namespace platform
