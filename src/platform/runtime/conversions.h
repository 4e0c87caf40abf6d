#pragma once

#include <QString>

#include <optional>

namespace platform {

// The runtime's conversions of text to numbers. All of them but valAsLong throw VbError.
//
// Val: reads the leading number of the text, skipping blanks, tabs and line feeds anywhere;
// "." is always the decimal separator; E/e/D/d introduce an exponent; &H and &O read hex and
// octal (sign-wrapped as 16-bit with at most 4 hex digits, else 32-bit). Text that starts with
// no number gives 0. A "%" or "&" type suffix right after the number raises 13 when the number
// has a fraction and 6 when it leaves that type's range; an infinite result raises 6.
double Val(const QString &text);

// CLng(Val(text)) for a caller that reads numbers out of names and has no use for the error: the
// same number, or nullopt where either conversion would raise one. Raises no error itself.
std::optional<qint32> valAsLong(const QString &text);

// CInt, CLng, CSng: the whole text must be a number in the user's locale (leading and trailing
// blanks, a leading or trailing sign, parentheses for negative, the currency symbol, group and
// decimal separators, an exponent, &H/&O); otherwise error 13. Fractions round half to even;
// out of range raises 6.
qint16 CInt(const QString &text);
qint32 CLng(const QString &text);
float CSng(const QString &text);
qint16 CInt(double value);
qint32 CLng(double value);

// Trim: the text without the blanks (spaces) at either end; tabs and any other white space stay.
QString Trim(const QString &text);

} // namespace platform
