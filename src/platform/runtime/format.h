#pragma once

#include <QString>

namespace platform {

// The runtime's number formatting with the user's locale (QLocale::system()): "0" a digit,
// "#" an optional digit, "." the decimal separator, "," thousands grouping; the value is
// rounded to the shown decimals, half away from zero. Supports the patterns the program uses:
// "#,##0", "0", "0.0", "0.00" and the like.
QString Format(double value, const QString &pattern);

enum class NamedFormat { GeneralDate, LongDate, ShortDate, LongTime, ShortTime };

// An OLE date in one of the runtime's named formats, with the user's locale. "Long Time" is the
// locale's time format without a time zone; "General Date" is the short date and the long
// time, the date alone when the time is midnight, the time alone when the date part is 0.
QString FormatDate(double oleDate, NamedFormat format);

// The named long time's pattern made from the locale's long time format (QLocale's pattern
// letters): without the time zone, and with a plain space between the time and its AM/PM
// marker whatever blank the locale's tables have there.
QString longTimePattern(const QString &localeTimeFormat);

} // namespace platform
