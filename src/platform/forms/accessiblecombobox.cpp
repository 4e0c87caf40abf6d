#include "platform/forms/accessiblecombobox.h"

#include "platform/forms/combobox.h"

#include <QAbstractItemView>
#include <QKeySequence>
#include <QLineEdit>

namespace platform {

AccessibleComboBox::AccessibleComboBox(ComboBox *box)
    : QAccessibleWidget(box, QAccessible::ComboBox)
{ }

ComboBox *AccessibleComboBox::box() const
{
    return static_cast<ComboBox *>(widget());
}

QString AccessibleComboBox::text(QAccessible::Text t) const
{
    if (t == QAccessible::Value)
        return box()->currentText();
    // The name is the accessible name, else the caption of the label whose buddy the box is.
    return QAccessibleWidget::text(t);
}

QAccessible::State AccessibleComboBox::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.expandable = true;
    state.expanded = box()->view()->isVisible();
    state.collapsed = !state.expanded;
    state.hasPopup = true;
    state.editable = box()->isEditable();
    return state;
}

int AccessibleComboBox::childCount() const
{
    return box()->isEditable() ? 2 : 1;
}

QAccessibleInterface *AccessibleComboBox::child(int index) const
{
    if (index == 0) {
        // The list is reached through the box: it takes the box's name on the way.
        box()->nameListAfterBox();
        return QAccessible::queryAccessibleInterface(box()->view());
    }
    if (index == 1 && box()->isEditable())
        return QAccessible::queryAccessibleInterface(box()->lineEdit());
    return nullptr;
}

int AccessibleComboBox::indexOfChild(const QAccessibleInterface *child) const
{
    if (!child)
        return -1;
    if (child->object() == box()->view())
        return 0;
    if (box()->isEditable() && child->object() == box()->lineEdit())
        return 1;
    return -1;
}

QAccessibleInterface *AccessibleComboBox::childAt(int x, int y) const
{
    // (x, y) is on the screen.
    if (!box()->isEditable())
        return nullptr;
    const QLineEdit *field = box()->lineEdit();
    const QRect onScreen(field->mapToGlobal(QPoint(0, 0)), field->size());
    return onScreen.contains(x, y) ? child(1) : nullptr;
}

QAccessibleInterface *AccessibleComboBox::focusChild() const
{
    // The box holds the focus for its edit field, which is what the user types into.
    return box()->isEditable() ? child(1) : nullptr;
}

QStringList AccessibleComboBox::actionNames() const
{
    return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
}

void AccessibleComboBox::doAction(const QString &actionName)
{
    if (actionName != showMenuAction() && actionName != pressAction()) {
        QAccessibleWidget::doAction(actionName);
        return;
    }
    if (box()->view()->isVisible())
        box()->hidePopup();
    else
        box()->showPopup();
}

QStringList AccessibleComboBox::keyBindingsForAction(const QString &actionName) const
{
    if (actionName == showMenuAction() || actionName == pressAction())
        return {QKeySequence(Qt::ALT | Qt::Key_Down).toString(QKeySequence::NativeText)};
    return QAccessibleWidget::keyBindingsForAction(actionName);
}

} // namespace platform
