#pragma once

#include "platform/forms/listcontrol.h"

namespace platform {

// A plain list box whose items the program adds and removes. It has no select-all key of its
// own; KeyPress lets a handler see each typed character (KeyAscii, Ctrl+A being 1) and discard
// it by setting it to 0.
class ListBox : public ListControl
{
    Q_OBJECT
public:
    explicit ListBox(QWidget *parent = nullptr);

    // Inserts at `index`, or appends when it is -1; an index beyond the end raises error 5.
    void AddItem(const QString &item, qint32 index = -1);
    // Raises error 5 for an index outside the list.
    void RemoveItem(qint32 index);
    void Clear() { clearItems(); }

signals:
    void KeyPress(int *KeyAscii);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace platform
