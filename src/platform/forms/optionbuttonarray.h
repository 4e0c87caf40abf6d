#pragma once

#include "platform/forms/optionbutton.h"

#include <QList>
#include <QObject>
#include <QPointer>

namespace platform {

// An indexed array of option buttons sharing one Click handler, which receives the Index of the
// button that was selected.
class OptionButtonArray : public QObject
{
    Q_OBJECT
public:
    explicit OptionButtonArray(QObject *parent = nullptr);

    // Adds a button under the next free index, or `index` when given; sets its Index.
    OptionButton *add(OptionButton *button, int index = -1);

    // The button with that Index; raises error 340 ("Control array element does not exist") for
    // an index without one.
    OptionButton *operator()(int index) const;
    int Count() const;
    int LBound() const;
    int UBound() const;

signals:
    void Click(int Index);

private:
    QList<QPointer<OptionButton>> m_buttons; // a button that is gone reads as null
};

} // namespace platform
