#include "platform/forms/accessiblecontrols.h"

#include "platform/forms/accessiblecombobox.h"
#include "platform/forms/accessiblelineedit.h"
#include "platform/forms/accessibletextbox.h"
#include "platform/forms/combobox.h"
#include "platform/forms/textbox.h"

#include <QAccessible>
#include <QLineEdit>

namespace platform {

namespace {

QAccessibleInterface *formsControl(const QString &className, QObject *object)
{
    if (className == u"platform::ComboBox") {
        if (auto *box = qobject_cast<ComboBox *>(object))
            return new AccessibleComboBox(box);
    } else if (className == u"platform::TextBox") {
        if (auto *box = qobject_cast<TextBox *>(object))
            return new AccessibleTextBox(box);
    } else if (className == u"QLineEdit") {
        // The edit field of a combo box, named after the box. Its interface may be asked for
        // while the box makes it, before the box holds it as its edit field: the box's only
        // line edit is that field.
        auto *field = qobject_cast<QLineEdit *>(object);
        if (auto *box = field ? qobject_cast<ComboBox *>(field->parent()) : nullptr)
            return new AccessibleLineEdit(field, box);
    }
    return nullptr;
}

} // namespace

void installAccessibleControls()
{
    // The newest factory is asked first; the toolkit installs its own as it starts.
    QAccessible::installFactory(formsControl);
}

} // namespace platform
