#pragma once

#include <QWidget>

class QToolButton;

namespace platform {

// A pair of arrows, one above the other. Each press of an arrow (and each repeat while it is
// held) raises Change with the step: -1 for the up arrow, +1 for the down arrow. The step is
// passed by pointer so that a handler can change it in place.
class UpDown : public QWidget
{
    Q_OBJECT
public:
    explicit UpDown(QWidget *parent = nullptr);

    QToolButton *upArrow() const { return m_up; }
    QToolButton *downArrow() const { return m_down; }

    // Names the arrows after the field they step, for a screen reader: "<name> up" and
    // "<name> down" ("Up" and "Down" until a field is named).
    void setFieldName(const QString &name);

    QSize sizeHint() const override;

signals:
    void Change(int *step);

private:
    void press(int step);

    QToolButton *m_up;
    QToolButton *m_down;
};

} // namespace platform
