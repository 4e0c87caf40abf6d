#pragma once

#include <QString>
#include <QStringList>

namespace platform {
class ComboBox;
}

// A combo box's list as a history: most recent first, an entry listed once whatever its letter
// case, no trimming, no length limit and no maximum count. An empty text is an entry like any
// other.
namespace history {

// The index of the first entry that equals `text` letter case aside, -1 when there is none.
qsizetype indexOf(const QStringList &entries, const QString &text);

// The entries once `text` is recorded at the top: an entry equal to it moves to the top in its
// stored spelling; otherwise the text is inserted there.
QStringList movedToTop(const QStringList &entries, const QString &text);

// Records the box's current text at the top of its list the same way. A new text is inserted
// and the box keeps showing it as typed. An entry that was found is chosen as the box's entry
// 0, so the box shows the stored spelling, and the box raises Click for it.
void moveToTop(platform::ComboBox &box);

} // namespace history
