#include "platform/forms/listbox.h"

#include "platform/runtime/vberror.h"

#include <QKeyEvent>

namespace platform {

namespace {

// The character a key press types, as KeyPress reports it: Ctrl with a letter gives the control
// character (Ctrl+A is 1), otherwise the typed text's first character; 0 for a key that types
// nothing.
int keyAscii(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier) && event->key() >= Qt::Key_A
        && event->key() <= Qt::Key_Z)
        return event->key() - Qt::Key_A + 1;
    const QString text = event->text();
    if (text.size() == 1 && text[0].unicode() < 0x100 && text[0] != QChar(0x7f))
        return text[0].unicode();
    return 0;
}

} // namespace

ListBox::ListBox(QWidget *parent)
    : ListControl(parent)
{ }

void ListBox::AddItem(const QString &item, qint32 index)
{
    if (index < -1 || index > ListCount())
        raiseError(5);
    insertItem(index == -1 ? ListCount() : index, item);
}

void ListBox::RemoveItem(qint32 index)
{
    if (index < 0 || index >= ListCount())
        raiseError(5);
    removeItem(index);
}

void ListBox::keyPressEvent(QKeyEvent *event)
{
    int ascii = keyAscii(event);
    if (ascii != 0) {
        emit KeyPress(&ascii);
        if (ascii == 0) {
            event->accept();
            return;
        }
    }
    // Ctrl+A selects nothing by itself; only a handler does.
    if (event->matches(QKeySequence::SelectAll)) {
        event->accept();
        return;
    }
    ListControl::keyPressEvent(event);
}

} // namespace platform
