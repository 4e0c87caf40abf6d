#include "platform/forms/filelistbox.h"

#include "platform/files/directoryindex.h"
#include "platform/files/folderlisting.h"
#include "platform/files/pathname.h"
#include "platform/forms/keycodes.h"
#include "platform/runtime/vberror.h"

#include <QDir>
#include <QKeyEvent>
#include <QStyledItemDelegate>

#include <cerrno>
#include <unistd.h>

namespace platform {

namespace {

// Shows each byte of a name that is not UTF-8 as the replacement mark; the item's text, which
// List() and every lookup use, stays the name with its bytes.
class NameDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QString displayText(const QVariant &value, const QLocale &locale) const override
    {
        if (value.typeId() == QMetaType::QString)
            return platform::displayName(value.toString());
        return QStyledItemDelegate::displayText(value, locale);
    }
};

// The folder the list starts on: the current one.
QString startFolder()
{
    char current[kMaxPathBytes];
    return ::getcwd(current, sizeof current) ? fromNativePath(current) : QDir::currentPath();
}

} // namespace

FileListBox::FileListBox(QWidget *parent)
    : FileListBox(new FolderListing(programIndex(), startFolder()), parent)
{ }

FileListBox::FileListBox(FolderListing *listing, QWidget *parent)
    : ListControl(listing, listing->names(), parent)
    , m_listing(listing)
{
    setItemDelegate(new NameDelegate(this));
    setMultiSelect(vbMultiSelectExtended);
    connect(this, &QAbstractItemView::doubleClicked, this, &FileListBox::DblClick);
}

QString FileListBox::Path() const
{
    return m_listing->folder();
}

void FileListBox::setPath(const QString &NewVal)
{
    if (!m_listing->setFolder(NewVal))
        raiseError(76);
}

QString FileListBox::Pattern() const
{
    return m_listing->pattern();
}

void FileListBox::setPattern(const QString &NewVal)
{
    if (const FileResult result = m_listing->setPattern(NewVal); !result)
        raiseError(result.code() == EINVAL ? 380 : 76);
}

void FileListBox::Refresh()
{
    if (!m_listing->refresh())
        raiseError(76);
}

void FileListBox::keyReleaseEvent(QKeyEvent *event)
{
    if (!event->isAutoRepeat()) {
        int keyCode = virtualKeyCode(event);
        emit KeyUp(&keyCode, shiftState(event));
    }
    ListControl::keyReleaseEvent(event);
}

} // namespace platform
