#include "platform/forms/accessiblelineedit.h"

#include <QFontMetrics>
#include <QLineEdit>

#include <algorithm>

namespace platform {

AccessibleLineEdit::AccessibleLineEdit(QLineEdit *field, QWidget *namedAfter,
                                       QAccessible::Role role)
    : QAccessibleWidget(field, role)
    , m_namedAfter(namedAfter)
{ }

QLineEdit *AccessibleLineEdit::field() const
{
    return static_cast<QLineEdit *>(widget());
}

void *AccessibleLineEdit::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString AccessibleLineEdit::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name && m_namedAfter) {
        if (QAccessibleInterface *owner = QAccessible::queryAccessibleInterface(m_namedAfter))
            return owner->text(QAccessible::Name);
    }
    if (t == QAccessible::Value) {
        // A password is never read out; its field says as much as it shows.
        switch (field()->echoMode()) {
        case QLineEdit::Normal:
            return field()->text();
        case QLineEdit::NoEcho:
            return {};
        default:
            return field()->displayText();
        }
    }
    return QAccessibleWidget::text(t);
}

void AccessibleLineEdit::setText(QAccessible::Text t, const QString &text)
{
    if (t != QAccessible::Value) {
        QAccessibleWidget::setText(t, text);
        return;
    }
    // As the user's edit, which a combo box hears as one.
    replaceText(0, int(field()->text().size()), text);
}

QAccessible::State AccessibleLineEdit::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = !field()->isReadOnly();
    state.readOnly = field()->isReadOnly();
    state.passwordEdit = field()->echoMode() != QLineEdit::Normal;
    state.selectableText = true;
    return state;
}

void AccessibleLineEdit::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0 || !field()->hasSelectedText())
        return;
    *startOffset = field()->selectionStart();
    *endOffset = field()->selectionEnd();
}

int AccessibleLineEdit::selectionCount() const
{
    return field()->hasSelectedText() ? 1 : 0;
}

void AccessibleLineEdit::addSelection(int startOffset, int endOffset)
{
    // A line edit holds one selection: a new one takes its place.
    setSelection(0, startOffset, endOffset);
}

void AccessibleLineEdit::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        field()->deselect();
}

void AccessibleLineEdit::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex != 0)
        return;
    field()->setSelection(startOffset, endOffset - startOffset);
}

int AccessibleLineEdit::cursorPosition() const
{
    return field()->cursorPosition();
}

void AccessibleLineEdit::setCursorPosition(int position)
{
    field()->setCursorPosition(position);
}

QString AccessibleLineEdit::text(int startOffset, int endOffset) const
{
    if (field()->echoMode() == QLineEdit::NoEcho || startOffset > endOffset)
        return {};
    return field()->displayText().mid(startOffset, endOffset - startOffset);
}

int AccessibleLineEdit::characterCount() const
{
    return int(field()->displayText().size());
}

QRect AccessibleLineEdit::characterRect(int offset) const
{
    const QString shown = field()->displayText();
    if (offset < 0 || offset >= shown.size())
        return {};
    // Measured from the cursor, which the field places with its margins, alignment and scroll
    // already applied.
    const QRect cursor = field()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const QFontMetrics metrics = field()->fontMetrics();
    const int cursorAt = field()->cursorPosition();
    const int left = cursor.left() + metrics.horizontalAdvance(shown.left(offset))
        - metrics.horizontalAdvance(shown.left(cursorAt));
    const QRect local(left, cursor.top(), metrics.horizontalAdvance(shown.mid(offset, 1)),
                      std::max(cursor.height(), metrics.height()));
    return {field()->mapToGlobal(local.topLeft()), local.size()};
}

int AccessibleLineEdit::offsetAtPoint(const QPoint &point) const
{
    return field()->cursorPositionAt(field()->mapFromGlobal(point));
}

void AccessibleLineEdit::scrollToSubstring(int startIndex, int endIndex)
{
    // The field scrolls to keep its cursor in view: the end first, then the start, shows as
    // much of the range as fits.
    field()->setCursorPosition(endIndex);
    field()->setCursorPosition(startIndex);
}

QString AccessibleLineEdit::attributes(int offset, int *startOffset, int *endOffset) const
{
    // The whole text is in one style.
    Q_UNUSED(offset);
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

void AccessibleLineEdit::deleteText(int startOffset, int endOffset)
{
    replaceText(startOffset, endOffset, QString());
}

void AccessibleLineEdit::insertText(int offset, const QString &text)
{
    replaceText(offset, offset, text);
}

void AccessibleLineEdit::replaceText(int startOffset, int endOffset, const QString &text)
{
    if (field()->isReadOnly())
        return;
    const QString old = field()->text();
    startOffset = std::clamp(startOffset, 0, int(old.size()));
    endOffset = std::clamp(endOffset, startOffset, int(old.size()));
    // Through the field's own editing, so that its validator and its signals of an edit by the
    // user (as typing makes them) apply.
    field()->setSelection(startOffset, endOffset - startOffset);
    field()->insert(text);
}

} // namespace platform
