#include "dialogs/frmbrowse.h"

#include "platform/forms/combobox.h"
#include "platform/forms/designscale.h"
#include "platform/forms/foldertreeview.h"
#include "platform/forms/screen.h"

#include <QPushButton>

using namespace platform;

frmBrowse::frmBrowse(QWidget *owner, ComboBox *target, const QString &startFolder)
    : QDialog(owner)
    , m_target(target)
    , m_startFolder(startFolder)
{
    setWindowTitle(tr("Select Folder"));
    setModal(true);
    // The controls sit where the design puts them, in its twips at the scale of the dialog's
    // font as in the main window; the dialog does not resize.
    const double scale = designScale(font());
    setFixedSize(designPixels(3750, scale), designPixels(3435, scale));

    FolderTreeview1 = new FolderTreeview(this);
    FolderTreeview1->setGeometry(designRect(0, 0, 3744, 2928, scale));
    cmdOK = new QPushButton(tr("&OK"), this);
    cmdOK->setGeometry(designRect(852, 2988, 972, 396, scale));
    cmdOK->setDefault(true);
    // Esc rejects the dialog, which is what the cancel button does.
    cmdCancel = new QPushButton(tr("Cancel"), this);
    cmdCancel->setGeometry(designRect(1908, 2988, 972, 396, scale));

    connect(cmdOK, &QPushButton::clicked, this, &frmBrowse::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmBrowse::cmdCancel_Click);

    Form_Load();
}

frmBrowse::~frmBrowse() = default;

void frmBrowse::Form_Load()
{
    QString current = m_target ? m_target->Text() : QString();
    if (current.isEmpty())
        current = m_startFolder;
    // The box's text goes to the tree as it stands; the tree settles a folder that is gone.
    FolderTreeview1->setSelectedPath(current.isEmpty() ? QStringLiteral("/") : current);
    // The owner is busy behind the dialog with the hourglass up; the dialog itself is used with
    // the normal pointer. The owner's busy guard restores the hourglass's predecessor.
    Screen::setMousePointer(Screen::vbDefault);
    if (QWidget *owner = parentWidget())
        adjustPosition(owner->window());
}

void frmBrowse::cmdOK_Click()
{
    if (m_target)
        m_target->setText(FolderTreeview1->SelectedPath());
    accept();
}

void frmBrowse::cmdCancel_Click()
{
    reject();
}
