#pragma once

#include <QComboBox>

namespace platform {

// An editable combo box: a list with a text. Change is raised when the text is edited, by typing
// or because the program set Text; Click when an entry is chosen from the list (with the mouse
// or the arrow keys) or the program set ListIndex. Choosing an entry puts its text into the
// box without a Change. The box neither completes typed text nor adds it to the list by itself.
class ComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit ComboBox(QWidget *parent = nullptr);

    QString Text() const { return currentText(); }
    void setText(const QString &NewVal);

    // The chosen entry, -1 once the text has been edited since.
    int ListIndex() const { return m_listIndex; }
    // -1 clears the choice and the text; any other index outside the list raises error 380.
    void setListIndex(int NewVal);

    // Chooses an entry, or none for -1, the way a list message does: the text shows the entry,
    // and no Click is raised.
    void chooseQuietly(int index);

    int ListCount() const { return count(); }
    // The text of an entry; empty outside the list.
    QString List(int index) const { return itemText(index); }
    // Inserts at `index`, or appends when it is -1; an index beyond the end raises error 5.
    void AddItem(const QString &item, int index = -1);
    // Raises error 5 for an index outside the list.
    void RemoveItem(int index);
    void Clear();

    // Opens the list under the box's accessible name, which it takes from the box each time.
    void showPopup() override;
    // Gives the list the name assistive technology knows the box by.
    void nameListAfterBox();

signals:
    void Change();
    void Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    int m_listIndex = -1;
};

} // namespace platform
