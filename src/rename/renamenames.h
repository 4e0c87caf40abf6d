#pragma once

#include <QString>

#include <optional>

// The pure computations of a numbered name: the zero pattern, the padded number, the composed
// path, and the number read back from a name of the series.
namespace naming {

// The zero pattern of a digit count: that many "0", and empty (plain decimal) for none or a
// count below 1.
QString zeroPattern(std::optional<int> digits);

// The name of `number` in the series: stub (blanks kept), the number written with the pattern,
// "." and the extension; without an extension, no period either. A pattern of k "0" gives at
// least k digits, zeros on the left, the sign in front of the zeros, never truncated; an empty
// pattern gives plain decimal.
QString seriesName(const QString &stub, qint32 number, const QString &pattern,
                   QStringView extension);

// The number of a scanned name of the series: the name without its first `stubLength`
// characters, read as a leading number (blanks anywhere ignored, sign, fraction, exponent,
// &H/&O) and rounded half to even. nullopt when the read fails or leaves the 32-bit range.
std::optional<qint32> scannedNumber(const QString &fileName, qsizetype stubLength);

// a + b, or nullopt when the sum leaves the signed 32-bit range.
std::optional<qint32> addLong(qint32 a, qint32 b);

// A stub with a separator or a NUL would put the name into another folder (or cut it short on
// its way to the kernel); no file name can hold either.
bool stubLeavesFolder(const QString &stub);

} // namespace naming
