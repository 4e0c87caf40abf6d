#pragma once

#include <QAccessibleWidget>

namespace platform {

class ComboBox;

// A combo box to assistive technology: named by its label (its accessible name, or the caption
// of the label whose buddy it is), never by its text, which is its value; its children are its
// list and its edit field, which the reader hears under the same name.
class AccessibleComboBox : public QAccessibleWidget
{
public:
    explicit AccessibleComboBox(ComboBox *box);

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

    // QAccessibleActionInterface
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;

private:
    ComboBox *box() const;
};

} // namespace platform
