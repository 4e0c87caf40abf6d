#pragma once

#include <QTreeView>

class QFileSystemModel;

namespace platform {

// The folder tree: the folders of the file system from "/" down, loaded as they are expanded. A
// link to a folder is a folder. Hidden dot folders are left out until the program names one (or
// a folder inside one); from then on the tree lists that one. FolderChange is raised whenever the
// selected folder changes, by the user or because the program set SelectedPath, and only then.
//
// A handler may set SelectedPath itself; the tree then selects that folder at once and raises
// FolderChange for it after the handler has returned, never inside it.
//
// The model reads folders in a thread and catches up with changes on the disk later, so its rows
// come and go on their own. The selected folder is kept by its path: when the model drops its row
// while the folder is still there (a listing read before the folder was made), the tree selects
// it again without a FolderChange. Only when the folder itself is gone does the selection move,
// to the nearest folder above it, with a FolderChange.
class FolderTreeview : public QTreeView
{
    Q_OBJECT
public:
    explicit FolderTreeview(QWidget *parent = nullptr);

    // The full path of the selected folder; empty when none is selected.
    QString SelectedPath() const { return m_path; }
    // Selects and shows the folder (a relative path counts from the current folder). Names are
    // looked up without regard to letter case, as everywhere in the program, and the folder is
    // selected in its stored spelling; a hidden folder is shown. A path that names no folder
    // (gone, a file) selects the nearest folder above it, "/" at the last; an empty text changes
    // nothing.
    void setSelectedPath(const QString &NewVal);

signals:
    void FolderChange(const QString &FolderPath);

protected:
    bool event(QEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    // The user's own scrolling or clicking ends the keeping in view of a folder the program chose.
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    class ShownFolders;

    // Moves the tree's cursor to the folder, expanding the folders above it; false when the model
    // has no row for it.
    bool moveTo(const QString &folder);
    void modelChanging();
    void modelChanged();
    // Puts the cursor back on the selected folder after the model moved or dropped its row; run
    // from the event loop once the model is done.
    void scheduleKeep();
    void keepSelection();
    // Folders that load after the program chose one push it down the tree; until the user takes
    // over, it is scrolled back into view.
    void scheduleReveal();

    QFileSystemModel *m_model;
    ShownFolders *m_shown; // what the view shows of m_model
    QString m_path; // the selected folder
    int m_modelChanging = 0; // inside a change of the model's rows
    bool m_keepPending = false; // keepSelection() is queued
    bool m_raising = false; // FolderChange is running
    bool m_reveal = false; // keep the program's choice in view
    bool m_revealPending = false; // the scroll is queued
};

} // namespace platform
