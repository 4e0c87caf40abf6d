#pragma once

#include <QString>

namespace platform {

// Upper-cases one UTF-16 unit as the case-insensitive file system comparison does: the unit's
// upper case is taken only where lower-casing it gives the unit back, and final sigma maps to
// capital sigma. Surrogates and letters without a simple one-to-one mapping stay as they are,
// so the length never changes (no ß -> SS, no Kelvin sign -> K).
QChar foldChar(QChar c);

// The folded form of a whole name, unit by unit. This is also the program's upper-casing of
// user text for comparisons (history entries, list searches, patterns).
QString foldName(const QString &name);

// True when the two texts are equal after folding.
bool namesEqualFolded(const QString &a, const QString &b);

} // namespace platform
