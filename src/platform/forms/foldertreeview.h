#pragma once

#include <QTreeView>

class QFileSystemModel;

namespace platform {

// The folder tree: the folders of the file system from "/" down (hidden dot folders left out),
// loaded as they are expanded. FolderChange is raised whenever the selected folder changes, by
// the user or because the program set SelectedPath.
//
// A handler may set SelectedPath itself; the tree then selects that folder at once and raises
// FolderChange for it after the handler has returned, never inside it.
class FolderTreeview : public QTreeView
{
    Q_OBJECT
public:
    explicit FolderTreeview(QWidget *parent = nullptr);

    // The full path of the selected folder; empty when none is selected.
    QString SelectedPath() const;
    // Selects and shows the folder (a relative path counts from the current folder). A path that
    // names no folder the tree shows (gone, a file, hidden) selects the nearest folder above it
    // that the tree shows, "/" at the last; an empty text changes nothing.
    void setSelectedPath(const QString &NewVal);

signals:
    void FolderChange(const QString &FolderPath);

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    QFileSystemModel *m_model;
    bool m_raising = false; // FolderChange is running
    bool m_changed = false; // the selection changed while it ran
};

} // namespace platform
