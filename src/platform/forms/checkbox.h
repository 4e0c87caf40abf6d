#pragma once

#include <QCheckBox>

namespace platform {

// A check box with three values: 0 clear, 1 ticked, 2 grey. Only the program sets grey; a click
// by the user ticks a clear or grey box and clears a ticked one. Click is raised whenever the
// value changes, by the user or by the program.
class CheckBox : public QCheckBox
{
    Q_OBJECT
public:
    static constexpr int vbUnchecked = 0;
    static constexpr int vbChecked = 1;
    static constexpr int vbGrayed = 2;

    explicit CheckBox(const QString &caption = QString(), QWidget *parent = nullptr);

    int Value() const;
    // Values other than 0, 1 and 2 raise error 380.
    void setValue(int NewVal);

signals:
    void Click();

protected:
    void nextCheckState() override;
};

} // namespace platform
