#include "platform/runtime/format.h"

#include "platform/runtime/oledate.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace platform {

namespace {

struct DigitPattern
{
    QString prefix; // literal text before the first placeholder
    QString suffix; // and after the last
    int minIntegerDigits = 0; // "0" before the decimal point
    int minDecimals = 0; // "0" after it
    int maxDecimals = 0; // "0" and "#" after it
    bool point = false;
    bool grouping = false; // a "," in the integer part
};

bool isPlaceholder(QChar c)
{
    return c == u'0' || c == u'#' || c == u'.' || c == u',';
}

// Returns false when the pattern holds no digit placeholder at all.
bool parsePattern(const QString &pattern, DigitPattern &result)
{
    qsizetype first = -1;
    qsizetype last = -1;
    bool digit = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (isPlaceholder(pattern.at(i))) {
            if (first < 0)
                first = i;
            last = i;
            digit = digit || pattern.at(i) == u'0' || pattern.at(i) == u'#';
        }
    }
    if (!digit)
        return false;
    result.prefix = pattern.left(first);
    result.suffix = pattern.mid(last + 1);
    for (qsizetype i = first; i <= last; ++i) {
        const QChar c = pattern.at(i);
        if (c == u'.' && !result.point) {
            result.point = true;
        } else if (c == u'0') {
            if (result.point) {
                ++result.minDecimals;
                ++result.maxDecimals;
            } else {
                ++result.minIntegerDigits;
            }
        } else if (c == u'#') {
            if (result.point)
                ++result.maxDecimals;
        } else if (c == u',') {
            result.grouping = result.grouping || !result.point;
        }
    }
    return true;
}

// Without a digit placeholder the value is shown in general form: 15 significant digits, an
// exponent only for very large or small values.
QString generalNumber(double value)
{
    char buffer[32];
    const auto end
        = std::to_chars(buffer, buffer + sizeof buffer, value + 0.0, std::chars_format::general, 15)
              .ptr;
    QString text = QString::fromLatin1(buffer, end - buffer);
    text.replace(u'e', u'E');
    text.replace(u'.', QLocale::system().decimalPoint());
    return text;
}

void insertGroups(std::string &digits, const std::string &separator)
{
    for (qsizetype at = qsizetype(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(size_t(at), separator);
}

} // namespace

QString Format(double value, const QString &pattern)
{
    if (!std::isfinite(value))
        return QLocale::system().toString(value);
    DigitPattern p;
    if (!parsePattern(pattern, p))
        return generalNumber(value);

    // The value becomes decimal text of 15 significant digits first, and those digits are then
    // rounded half away from zero; so 1.005, stored as 1.00499999999999989..., shows as 1.01.
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                   std::chars_format::scientific, 14)
                         .ptr;
    std::string digits(1, buffer[0]);
    digits.append(buffer + 2, 14);
    const char *exponentText = std::find(buffer, end, 'e') + 1;
    if (*exponentText == '+')
        ++exponentText;
    int exponent = 0;
    std::from_chars(exponentText, end, exponent);

    // digits[0 .. point) is the integer part.
    qsizetype point = exponent + 1;
    if (point < 1) {
        if (point + p.maxDecimals < 0) {
            digits = "0";
        } else {
            digits.insert(0, size_t(1 - point), '0');
        }
        point = 1;
    }
    const qsizetype cut = point + p.maxDecimals;
    if (qsizetype(digits.size()) < cut)
        digits.append(size_t(cut - qsizetype(digits.size())), '0');
    if (qsizetype(digits.size()) > cut) {
        const bool up = digits[size_t(cut)] >= '5';
        digits.resize(size_t(cut));
        for (qsizetype i = cut - 1; up && i >= 0; --i) {
            if (digits[size_t(i)] == '9') {
                digits[size_t(i)] = '0';
                if (i == 0) {
                    digits.insert(0, 1, '1');
                    ++point;
                }
            } else {
                ++digits[size_t(i)];
                break;
            }
        }
    }

    std::string integer = digits.substr(0, size_t(point));
    std::string fraction = digits.substr(size_t(point));
    const bool zero = digits.find_first_not_of('0') == std::string::npos;
    const size_t significant = integer.find_first_not_of('0');
    integer.erase(0, qMin(significant, integer.size()));
    if (qsizetype(integer.size()) < p.minIntegerDigits)
        integer.insert(0, size_t(p.minIntegerDigits) - integer.size(), '0');
    while (qsizetype(fraction.size()) > p.minDecimals && fraction.back() == '0')
        fraction.pop_back();

    const QLocale locale = QLocale::system();
    if (p.grouping)
        insertGroups(integer, locale.groupSeparator().toStdString());
    QString text = p.prefix;
    if (value < 0 && !zero)
        text += u'-';
    text += QString::fromStdString(integer);
    if (p.point)
        text += locale.decimalPoint() + QString::fromStdString(fraction);
    return text + p.suffix;
}

namespace {

// Qt's long time format ends in the time zone ("h:mm:ss AP t"); the named long time has none.
// The zone letter goes together with the blanks that set it apart; quoted text stays.
QString withoutTimeZone(const QString &format)
{
    QString result;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == u'\'')
            quoted = !quoted;
        if (quoted || c != u't') {
            result += c;
            continue;
        }
        while (i + 1 < format.size() && format.at(i + 1) == u't')
            ++i;
        while (!result.isEmpty() && result.back().isSpace())
            result.chop(1);
        if (result.isEmpty()) {
            while (i + 1 < format.size() && format.at(i + 1).isSpace())
                ++i;
        }
    }
    return result;
}

// The blank between the time and its AM/PM marker is a plain space, whatever blank the locale's
// tables put there: newer tables have a narrow no-break space (U+202F) where older ones, and
// the text the program has always shown, have U+0020. Quoted text stays.
QString withPlainMarkerSpace(const QString &format)
{
    QString result = format;
    bool quoted = false;
    const auto isA = [&](qsizetype at) {
        return at >= 0 && at < result.size() && (result.at(at) == u'a' || result.at(at) == u'A');
    };
    // The marker is "a" or "ap" in either case: "ap" ends in its "p".
    const auto endsMarker = [&](qsizetype at) {
        return isA(at)
            || (at > 0 && (result.at(at) == u'p' || result.at(at) == u'P') && isA(at - 1));
    };
    for (qsizetype i = 0; i < result.size(); ++i) {
        if (result.at(i) == u'\'')
            quoted = !quoted;
        if (quoted || !result.at(i).isSpace() || result.at(i) == u' ')
            continue;
        qsizetype first = i;
        qsizetype last = i;
        while (first > 0 && result.at(first - 1).isSpace())
            --first;
        while (last + 1 < result.size() && result.at(last + 1).isSpace())
            ++last;
        if (endsMarker(first - 1) || isA(last + 1))
            result[i] = u' ';
    }
    return result;
}

} // namespace

QString longTimePattern(const QString &localeTimeFormat)
{
    return withPlainMarkerSpace(withoutTimeZone(localeTimeFormat));
}

QString FormatDate(double oleDate, NamedFormat format)
{
    const QLocale locale = QLocale::system();
    const QDate date = dateOfOleDate(oleDate);
    const QTime time = timeOfOleDate(oleDate);
    const auto longTime = [&] {
        return locale.toString(time, longTimePattern(locale.timeFormat(QLocale::LongFormat)));
    };
    switch (format) {
    case NamedFormat::LongDate:
        return locale.toString(date, QLocale::LongFormat);
    case NamedFormat::ShortDate:
        return locale.toString(date, QLocale::ShortFormat);
    case NamedFormat::LongTime:
        return longTime();
    case NamedFormat::ShortTime:
        // The named short time is hours and minutes on the 24-hour clock in every locale.
        return time.toString(QStringLiteral("HH:mm"));
    case NamedFormat::GeneralDate:
        break;
    }
    if (date == QDate(1899, 12, 30))
        return longTime();
    QString shortDate = locale.toString(date, QLocale::ShortFormat);
    if (time == QTime(0, 0))
        return shortDate;
    return shortDate + u' ' + longTime();
}

} // namespace platform
