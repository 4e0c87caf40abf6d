#pragma once

#include "platform/forms/listcontrol.h"

namespace platform {

class FolderListing;

// The files of one folder (Path) whose names match Pattern, sorted alphabetically without
// regard to case in the user's locale, with extended selection. Pattern holds one or more
// wildcard patterns separated by ";" (blanks around each are ignored); a file is listed when it
// matches any of them. Only regular files are listed, never hidden or system ones; a symbolic
// link counts as what it points to, so a link to a folder, a FIFO, a socket or a device is left
// out, and so is one that leads nowhere. Each name is the entry's own, with its bytes: a byte that
// is not UTF-8 is carried as fromNativePath carries it, and shows as the replacement mark.
//
// Setting Path or Pattern, and Refresh, read the folder again; the selection is not kept.
//
// The list shows a FolderListing, which does the reading and holds the folder, the pattern and
// the names; the list's errors are raised here, from the listing's results.
class FileListBox : public ListControl
{
    Q_OBJECT
public:
    explicit FileListBox(QWidget *parent = nullptr);

    // The folder shown, without a trailing separator (except for "/").
    QString Path() const;
    // A folder that cannot be listed raises error 76 ("Path not found") and changes nothing.
    void setPath(const QString &NewVal);

    QString Pattern() const;
    // A pattern holding "/" raises error 380 ("Invalid property value") and changes nothing.
    void setPattern(const QString &NewVal);

    // Reads the folder again. When it can no longer be listed the list empties and error 76 is
    // raised.
    void Refresh();

    // The current entry's name; empty when there is none.
    QString FileName() const { return List(ListIndex()); }

    // The listing shown, owned by the list.
    FolderListing *listing() const { return m_listing; }

signals:
    void DblClick();
    // A key was released while the list had the focus; a handler sets *KeyCode to 0 once it has
    // dealt with the key.
    void KeyUp(int *KeyCode, int Shift);

protected:
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    FileListBox(FolderListing *listing, QWidget *parent);

    FolderListing *m_listing = nullptr;
};

} // namespace platform
