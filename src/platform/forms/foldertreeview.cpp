#include "platform/forms/foldertreeview.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QScopeGuard>

namespace platform {

FolderTreeview::FolderTreeview(QWidget *parent)
    : QTreeView(parent)
    , m_model(new QFileSystemModel(this))
{
    m_model->setFilter(QDir::Dirs | QDir::Drives | QDir::NoDotAndDotDot);
    m_model->setReadOnly(true);
    m_model->setRootPath(QString());
    setModel(m_model);
    for (int column = 1; column < m_model->columnCount(); ++column)
        hideColumn(column);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setStretchLastSection(true);
}

QString FolderTreeview::SelectedPath() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? m_model->filePath(current) : QString();
}

void FolderTreeview::setSelectedPath(const QString &NewVal)
{
    if (NewVal.isEmpty())
        return;
    QString path = QDir::cleanPath(QDir::current().absoluteFilePath(NewVal));
    // Climb to the nearest folder the tree shows: the path may be gone, name a file, or lie in
    // or below a hidden folder (the model finds those although it does not list them).
    const auto shown = [](const QString &folder) {
        return QFileInfo(folder).isDir() && !folder.contains(QStringLiteral("/."));
    };
    while (!shown(path) && path != u"/")
        path = QFileInfo(path).path();
    const QModelIndex target = m_model->index(path);
    if (!target.isValid())
        return;
    for (QModelIndex above = target.parent(); above.isValid(); above = above.parent())
        expand(above);
    setCurrentIndex(target);
    scrollTo(target);
}

void FolderTreeview::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTreeView::currentChanged(current, previous);
    if (!current.isValid())
        return;
    if (m_raising) {
        // A handler moved the selection: raised again once it has returned.
        m_changed = true;
        return;
    }
    m_raising = true;
    const auto done = qScopeGuard([this] { m_raising = false; });
    do {
        m_changed = false;
        emit FolderChange(SelectedPath());
    } while (m_changed);
}

} // namespace platform
