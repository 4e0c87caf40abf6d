#pragma once

#include <QString>

namespace platform {

// Upper-cases one UTF-16 unit as the case-insensitive file system comparison does: the unit's
// upper case is taken only where lower-casing it gives the unit back, and final sigma maps to
// capital sigma. Surrogates and letters without a simple one-to-one mapping stay as they are,
// so the length never changes (no ß -> SS, no Kelvin sign -> K). The letters of ASCII are
// done in line: a lookup folds every unit of the names it compares.
QChar foldBeyondAscii(QChar c);
inline QChar foldChar(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return u >= u'a' && u <= u'z' ? QChar(char16_t(u - 0x20)) : c;
    return foldBeyondAscii(c);
}

// The folded form of a whole name, unit by unit. This is also the program's upper-casing of
// user text for comparisons (history entries, list searches, patterns).
QString foldName(const QString &name);

// True when the two texts are equal after folding.
bool namesEqualFolded(QStringView a, QStringView b);

} // namespace platform
