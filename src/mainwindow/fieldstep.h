#pragma once

#include <QString>

#include <optional>

namespace numbering {

// The whole number a number field shows after an arrow press: the field's leading number (read
// as numbers are read from file names, so "12abc" is 12 and text without a number is 0) plus
// `delta`, rounded half to even, and 0 in place of a negative result. nullopt when the field
// cannot be stepped: the result leaves the signed 32-bit range, or the text cannot be read at
// all; the field then keeps what it shows.
std::optional<qint32> steppedValue(const QString &text, qint32 delta);

} // namespace numbering
