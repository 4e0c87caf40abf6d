#include "platform/forms/combobox.h"

#include "platform/forms/accessiblecontrols.h"
#include "platform/runtime/vberror.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QLineEdit>

namespace platform {

ComboBox::ComboBox(QWidget *parent)
    : QComboBox(parent)
{
    installAccessibleControls();
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    setMaxVisibleItems(8);

    // currentIndexChanged follows every way an entry becomes the chosen one, the program's
    // included; textEdited only the user's typing.
    connect(this, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_listIndex = index; });
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
        m_listIndex = -1;
        emit Change();
    });
    connect(this, &QComboBox::activated, this, [this](int index) {
        m_listIndex = index;
        emit Click();
    });
}

void ComboBox::setText(const QString &NewVal)
{
    m_listIndex = -1;
    if (NewVal == currentText())
        return;
    setEditText(NewVal);
    emit Change();
}

void ComboBox::setListIndex(int NewVal)
{
    if (NewVal < -1 || NewVal >= count())
        raiseError(380);
    chooseQuietly(NewVal);
    if (NewVal != -1)
        emit Click();
}

void ComboBox::chooseQuietly(int index)
{
    if (index < 0 || index >= count()) {
        setCurrentIndex(-1);
        setEditText(QString());
        m_listIndex = -1;
        return;
    }
    setCurrentIndex(index);
    // The text shows the entry even when the same index was chosen before and edited since.
    if (currentText() != itemText(index))
        setEditText(itemText(index));
    m_listIndex = index;
}

void ComboBox::AddItem(const QString &item, int index)
{
    if (index < -1 || index > count())
        raiseError(5);
    const QString text = currentText();
    const int chosen = m_listIndex;
    insertItem(index == -1 ? count() : index, item);
    // Inserting into an empty list makes Qt choose the new entry and take over its text.
    if (chosen == -1) {
        m_listIndex = -1;
        if (currentText() != text)
            setEditText(text);
    } else {
        m_listIndex = currentIndex();
    }
}

void ComboBox::RemoveItem(int index)
{
    if (index < 0 || index >= count())
        raiseError(5);
    const QString text = currentText();
    const bool removesChosen = index == m_listIndex;
    const int chosen = m_listIndex;
    removeItem(index);
    // Removing an entry leaves the text as it was.
    if (currentText() != text)
        setEditText(text);
    m_listIndex = removesChosen || chosen == -1 ? -1 : (chosen > index ? chosen - 1 : chosen);
}

void ComboBox::Clear()
{
    const QString text = currentText();
    clear();
    m_listIndex = -1;
    // Clear empties the text as well as the list.
    if (!text.isEmpty())
        setEditText(QString());
}

} // namespace platform

namespace platform {

void ComboBox::showPopup()
{
    nameListAfterBox();
    QComboBox::showPopup();
}

void ComboBox::showEvent(QShowEvent *event)
{
    // Named by now, as the window shows it.
    nameListAfterBox();
    QComboBox::showEvent(event);
}

void ComboBox::nameListAfterBox()
{
    // The toolkit names a list by its own accessible name alone, and is told of no change of the
    // box's: the list is named again whenever a reader can reach it.
    QAccessibleInterface *box = QAccessible::queryAccessibleInterface(this);
    const QString name = box ? box->text(QAccessible::Name) : accessibleName();
    if (view()->accessibleName() != name)
        view()->setAccessibleName(name);
}

} // namespace platform
