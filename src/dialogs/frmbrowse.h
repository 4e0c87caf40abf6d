#pragma once

#include <QDialog>

class QPushButton;

namespace platform {
class ComboBox;
class FolderTreeview;
} // namespace platform

// The folder browser for the target directory: a folder tree and two buttons. It opens on the
// folder its target box names, or on the given start folder when the box is empty ("/" when both
// are), and, when confirmed, writes the chosen folder back into the box as its text; the box's
// list is left alone. Cancel, Esc or closing the window leave the box as it was.
//
// Each browse builds a fresh dialog, so nothing survives between showings but the box's text:
//
//     frmBrowse browse(this, cmbTarget, FolderTreeview1->SelectedPath());
//     browse.exec();
//
// The dialog is modal to its owner and centred on it.
class frmBrowse : public QDialog
{
    Q_OBJECT
public:
    frmBrowse(QWidget *owner, platform::ComboBox *target, const QString &startFolder = {});
    ~frmBrowse() override;

    void Form_Load();
    void cmdOK_Click();
    void cmdCancel_Click();

    platform::FolderTreeview *FolderTreeview1 = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

private:
    platform::ComboBox *m_target;
    QString m_startFolder;
};
