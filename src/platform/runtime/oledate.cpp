#include "platform/runtime/oledate.h"

#include "platform/runtime/vberror.h"

#include <cmath>

namespace platform {

namespace {

// The runtime's dates run from 100-01-01 to 9999-12-31, counted in days from 1899-12-30.
constexpr qint64 firstDay = -657434;
constexpr qint64 lastDay = 2958465;
constexpr qint64 epochJulianDay = 2415019; // 1899-12-30
constexpr qint64 unixEpochDay = 25569; // 1970-01-01

qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0);
}

// Days from 1970-01-01 in the proleptic Gregorian calendar, for any year (no year 0 gap, unlike
// QDate), so that month and day overflow can be resolved before the range is checked.
qint64 daysFromCivil(qint64 year, qint64 month, qint64 day)
{
    year -= month <= 2 ? 1 : 0;
    const qint64 era = floorDiv(year, 400);
    const qint64 yearOfEra = year - era * 400;
    const qint64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// The integer part counts days; the fraction is the time of day, counted forwards from
// midnight on both sides of the epoch, so before it the two are subtracted.
double encode(qint64 day, qint64 msecsOfDay)
{
    if (day < firstDay || day > lastDay)
        raiseError(5);
    const double fraction = double(msecsOfDay) / 86400000.0;
    return day >= 0 ? double(day) + fraction : double(day) - fraction;
}

struct DayAndSecond
{
    qint64 day;
    int second; // of the day, 0..86399
};

// Splits an OLE date, rounding to the nearest second; a time that rounds up to midnight
// belongs to the next day.
DayAndSecond decode(double oleDate)
{
    if (!(oleDate > double(firstDay - 1) && oleDate < double(lastDay + 1)))
        raiseError(6);
    const double whole = std::trunc(oleDate);
    DayAndSecond result{qint64(whole), int(std::round(std::fabs(oleDate - whole) * 86400.0))};
    if (result.second == 86400) {
        ++result.day;
        result.second = 0;
    }
    if (result.day < firstDay || result.day > lastDay)
        raiseError(6);
    return result;
}

} // namespace

double DateSerial(int year, int month, int day)
{
    // Two-digit years are read in the window 1930..2029.
    qint64 y = year;
    if (y >= 0 && y <= 29)
        y += 2000;
    else if (y >= 30 && y <= 99)
        y += 1900;
    // Month 13 is January of the next year, month 0 December of the previous one; day 0 is the
    // last day of the previous month.
    const qint64 months = qint64(month) - 1;
    y += floorDiv(months, 12);
    const qint64 m = months - floorDiv(months, 12) * 12 + 1;
    return encode(daysFromCivil(y, m, 1) + unixEpochDay + (qint64(day) - 1), 0);
}

double TimeSerial(int hour, int minute, int second)
{
    const qint64 seconds = qint64(hour) * 3600 + qint64(minute) * 60 + second;
    const qint64 day = floorDiv(seconds, 86400);
    return encode(day, (seconds - day * 86400) * 1000);
}

double oleDateFromDateTime(const QDate &date, const QTime &time)
{
    if (!date.isValid())
        raiseError(5);
    return encode(date.toJulianDay() - epochJulianDay,
                  time.isValid() ? time.msecsSinceStartOfDay() : 0);
}

QDate dateOfOleDate(double oleDate)
{
    return QDate::fromJulianDay(decode(oleDate).day + epochJulianDay);
}

QTime timeOfOleDate(double oleDate)
{
    return QTime::fromMSecsSinceStartOfDay(decode(oleDate).second * 1000);
}

int Year(double oleDate)
{
    return dateOfOleDate(oleDate).year();
}

int Month(double oleDate)
{
    return dateOfOleDate(oleDate).month();
}

int Day(double oleDate)
{
    return dateOfOleDate(oleDate).day();
}

int Hour(double oleDate)
{
    return decode(oleDate).second / 3600;
}

int Minute(double oleDate)
{
    return decode(oleDate).second / 60 % 60;
}

int Second(double oleDate)
{
    return decode(oleDate).second % 60;
}

int Weekday(double oleDate)
{
    return dateOfOleDate(oleDate).dayOfWeek() % 7 + 1; // Qt counts Monday 1 .. Sunday 7
}

} // namespace platform
