#include "platform/forms/filelistbox.h"

#include "platform/files/folderlisting.h"
#include "platform/files/pathname.h"
#include "platform/forms/keycodes.h"
#include "platform/runtime/vberror.h"

#include <QDir>
#include <QKeyEvent>
#include <QStyledItemDelegate>

#include <optional>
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

} // namespace

FileListBox::FileListBox(QWidget *parent)
    : ListControl(parent)
{
    setItemDelegate(new NameDelegate(this));
    setMultiSelect(vbMultiSelectExtended);
    connect(this, &QAbstractItemView::doubleClicked, this, &FileListBox::DblClick);
    // The list starts on the current folder.
    char current[kMaxPathBytes];
    m_path = ::getcwd(current, sizeof current) ? fromNativePath(current) : QDir::currentPath();
    if (const std::optional<QStringList> names = listedFiles(m_path, m_pattern))
        showNames(*names);
}

void FileListBox::setPath(const QString &NewVal)
{
    const std::optional<QString> folder = listableFolder(NewVal);
    const std::optional<QStringList> names
        = folder ? listedFiles(*folder, m_pattern, true) : std::nullopt;
    if (!names)
        raiseError(76);
    m_path = *folder;
    showNames(*names);
}

void FileListBox::setPattern(const QString &NewVal)
{
    // "/" separates folders, so no file name can match a pattern that holds it.
    if (NewVal.contains(u'/') || NewVal.contains(QChar(u'\0')))
        raiseError(380);
    const std::optional<QStringList> names = listedFiles(m_path, NewVal);
    if (!names)
        raiseError(76);
    m_pattern = NewVal;
    showNames(*names);
}

void FileListBox::Refresh()
{
    // The old names go first, so that the list never holds two readings at once.
    setItems({});
    const std::optional<QStringList> names = listedFiles(m_path, m_pattern);
    showNames(names.value_or(QStringList()));
    if (!names)
        raiseError(76);
}

void FileListBox::showNames(const QStringList &names)
{
    setItems(names);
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
