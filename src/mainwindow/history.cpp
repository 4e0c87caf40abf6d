#include "mainwindow/history.h"

#include "platform/files/casefold.h"
#include "platform/forms/combobox.h"

namespace history {

namespace {

template<typename EntryAt>
qsizetype firstEqual(qsizetype count, const QString &text, EntryAt entryAt)
{
    const QString folded = platform::foldName(text);
    for (qsizetype i = 0; i < count; ++i) {
        const QString entry = entryAt(i);
        // Folding never changes a text's length, so a different length can never be equal.
        if (entry.size() == text.size() && platform::foldName(entry) == folded)
            return i;
    }
    return -1;
}

} // namespace

qsizetype indexOf(const QStringList &entries, const QString &text)
{
    return firstEqual(entries.size(), text, [&entries](qsizetype i) { return entries.at(i); });
}

QStringList movedToTop(const QStringList &entries, const QString &text)
{
    QStringList moved = entries;
    const qsizetype found = indexOf(entries, text);
    if (found < 0) {
        moved.prepend(text);
    } else {
        moved.prepend(entries.at(found));
        moved.removeAt(found + 1);
    }
    return moved;
}

void moveToTop(platform::ComboBox &box)
{
    const QString text = box.Text();
    const int found
        = int(firstEqual(box.ListCount(), text, [&box](qsizetype i) { return box.List(int(i)); }));
    if (found < 0) {
        box.AddItem(text, 0);
        return;
    }
    box.AddItem(box.List(found), 0);
    box.RemoveItem(found + 1);
    box.setListIndex(0);
}

} // namespace history
