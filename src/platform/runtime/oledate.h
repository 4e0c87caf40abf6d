#pragma once

#include <QDate>
#include <QTime>

namespace platform {

// OLE dates: days since 1899-12-30 as a double, the fraction being the time of day. For dates
// before the epoch the fraction still counts forwards from midnight (-1.25 is 1899-12-29 06:00).
double DateSerial(int year, int month, int day);
double TimeSerial(int hour, int minute, int second);
double oleDateFromDateTime(const QDate &date, const QTime &time);
QDate dateOfOleDate(double oleDate);
QTime timeOfOleDate(double oleDate); // rounded to the nearest second

int Year(double oleDate);
int Month(double oleDate);
int Day(double oleDate);
int Hour(double oleDate);
int Minute(double oleDate);
int Second(double oleDate);
int Weekday(double oleDate); // Sunday is 1

} // namespace platform
