#pragma once

#include <QRadioButton>
#include <QVariant>

namespace platform {

// One option button of an indexed array. Buttons with the same container exclude each other.
// Click is raised when the button becomes the selected one, by a click or because the program
// set Value to true.
class OptionButton : public QRadioButton
{
    Q_OBJECT
public:
    explicit OptionButton(const QString &caption = QString(), QWidget *parent = nullptr);

    bool Value() const { return isChecked(); }
    void setValue(bool NewVal) { setChecked(NewVal); }

    // The button's place in its array; -1 for a button outside one.
    int Index() const { return m_index; }
    void setIndex(int NewVal) { m_index = NewVal; }

    // Free text that the program keeps with the button.
    QString Tag() const { return m_tag; }
    void setTag(const QString &NewVal) { m_tag = NewVal; }

signals:
    void Click(int Index);

private:
    int m_index = -1;
    QString m_tag;
};

} // namespace platform
