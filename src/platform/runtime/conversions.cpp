#include "platform/runtime/conversions.h"

#include "platform/runtime/vberror.h"

#include <QLocale>

#include <cfloat>
#include <cmath>
#include <locale.h>
#include <optional>
#include <stdlib.h>
#include <string>

namespace platform {

namespace {

// Decimal text made of ASCII digits, at most one "." and an optional "e[+-]digits", read as the
// C locale reads it: the process locale may use a comma, and Val never does.
double decimalToDouble(const std::string &text)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return strtod_l(text.c_str(), nullptr, cLocale);
}

int radixDigit(QChar c, int radix)
{
    const char16_t u = c.unicode();
    int digit = 99;
    if (u >= u'0' && u <= u'9')
        digit = u - u'0';
    else if (u >= u'a' && u <= u'f')
        digit = u - u'a' + 10;
    else if (u >= u'A' && u <= u'F')
        digit = u - u'A' + 10;
    return digit < radix ? digit : -1;
}

int radixOfPrefixLetter(QChar c)
{
    if (c == u'H' || c == u'h')
        return 16;
    if (c == u'O' || c == u'o')
        return 8;
    return 0;
}

// Hex and octal literals take the narrowest signed width that holds their bits: up to 16 bits
// they wrap as an Integer (&HFFFF is -1), up to 32 bits as a Long (&HFFFFFFFF is -1). A Long
// suffix forces the wider width (&HFFFF& is 65535). Beyond 32 bits, nullopt: an overflow.
std::optional<double> wrapRadixValue(quint64 value, bool asLong)
{
    if (value > 0xFFFFFFFFu)
        return std::nullopt;
    if (value <= 0xFFFFu && !asLong)
        return qint16(quint16(value));
    return qint32(quint32(value));
}

bool isValBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Walks a text for Val, which ignores blanks wherever they stand.
class ValReader
{
public:
    explicit ValReader(const QString &text)
        : m_text(text)
    { }
    QChar peek()
    {
        while (m_pos < m_text.size() && isValBlank(m_text.at(m_pos)))
            ++m_pos;
        return m_pos < m_text.size() ? m_text.at(m_pos) : QChar();
    }
    void take() { ++m_pos; }

private:
    const QString &m_text;
    qsizetype m_pos = 0;
};

// The error an integer type suffix after the number raises; 0 for none.
qint32 integerSuffixError(double value, QChar suffix)
{
    double low = 0;
    double high = 0;
    if (suffix == u'%') {
        low = -32768.0;
        high = 32767.0;
    } else if (suffix == u'&') {
        low = -2147483648.0;
        high = 2147483647.0;
    } else {
        return 0;
    }
    if (value != std::trunc(value))
        return 13;
    if (value < low || value > high)
        return 6;
    return 0;
}

// A number Val has read, or the error it raises instead.
struct ValRead
{
    double value = 0;
    qint32 error = 0;
};

ValRead valRadix(ValReader &reader, int radix)
{
    quint64 value = 0;
    for (int digit; (digit = radixDigit(reader.peek(), radix)) >= 0; reader.take())
        value = qMin<quint64>(value * radix + digit, Q_UINT64_C(0x100000000));
    const QChar suffix = reader.peek();
    if (suffix == u'%' && value > 0xFFFFu)
        return {0, 6};
    const std::optional<double> wrapped = wrapRadixValue(value, suffix == u'&');
    return wrapped ? ValRead{*wrapped, 0} : ValRead{0, 6};
}

// The whole-text number grammar of CInt, CLng and CSng, in the user's locale.
class LocaleNumberParser
{
public:
    explicit LocaleNumberParser(const QString &text)
        : m_text(text.trimmed())
    { }

    double parse()
    {
        if (m_text.startsWith(u'&'))
            return parseRadix();
        readAffixes();
        const double magnitude = readNumber();
        readAffixes();
        if (m_pos != m_text.size() || m_openParen != m_closedParen)
            raiseError(13);
        if (std::isinf(magnitude))
            raiseError(6);
        return m_negative ? -magnitude : magnitude;
    }

private:
    bool at(const QString &token) const
    {
        return !token.isEmpty() && QStringView(m_text).sliced(m_pos).startsWith(token);
    }
    bool atChar(char16_t c) const { return m_pos < m_text.size() && m_text.at(m_pos) == c; }
    bool take(const QString &token)
    {
        if (!at(token))
            return false;
        m_pos += token.size();
        return true;
    }

    double parseRadix()
    {
        const int radix = m_text.size() > 1 ? radixOfPrefixLetter(m_text.at(1)) : 0;
        if (radix == 0 || m_text.size() == 2)
            raiseError(13);
        quint64 value = 0;
        for (qsizetype i = 2; i < m_text.size(); ++i) {
            const int digit = radixDigit(m_text.at(i), radix);
            if (digit < 0)
                raiseError(13);
            value = qMin<quint64>(value * radix + digit, Q_UINT64_C(0x100000000));
        }
        const std::optional<double> wrapped = wrapRadixValue(value, false);
        if (!wrapped)
            raiseError(6);
        return *wrapped;
    }

    // Blanks, one sign or a pair of parentheses, and the currency symbol, before or after the
    // digits.
    void readAffixes()
    {
        for (;;) {
            const bool signFree = !m_signed && !m_openParen;
            if (m_pos < m_text.size() && m_text.at(m_pos).isSpace()) {
                ++m_pos;
            } else if (signFree && (atChar(u'-') || at(m_locale.negativeSign()))) {
                m_pos += atChar(u'-') ? 1 : m_locale.negativeSign().size();
                m_signed = m_negative = true;
            } else if (signFree && (atChar(u'+') || at(m_locale.positiveSign()))) {
                m_pos += atChar(u'+') ? 1 : m_locale.positiveSign().size();
                m_signed = true;
            } else if (signFree && !m_digitsRead && atChar(u'(')) {
                ++m_pos;
                m_openParen = m_negative = true;
            } else if (m_openParen && !m_closedParen && m_digitsRead && atChar(u')')) {
                ++m_pos;
                m_closedParen = true;
            } else if (!m_currency && take(m_currencySymbol)) {
                m_currency = true;
            } else {
                return;
            }
        }
    }

    // Digits with group separators in the integer part, one decimal separator, an exponent.
    double readNumber()
    {
        const QString decimal = m_locale.decimalPoint();
        const QString group = m_locale.groupSeparator();
        std::string clean;
        bool digit = false;
        bool point = false;
        for (;;) {
            if (m_pos < m_text.size() && isAsciiDigit(m_text.at(m_pos))) {
                clean += char(m_text.at(m_pos).unicode());
                digit = true;
                ++m_pos;
            } else if (!point && take(decimal)) {
                clean += '.';
                point = true;
            } else if (digit && !point && take(group)) {
                // where the separators stand is not checked
            } else {
                break;
            }
        }
        if (!digit)
            raiseError(13);
        m_digitsRead = true;

        const qsizetype mark = m_pos;
        if (atChar(u'e') || atChar(u'E') || at(m_locale.exponential())) {
            m_pos += atChar(u'e') || atChar(u'E') ? 1 : m_locale.exponential().size();
            std::string exponent = "e";
            if (atChar(u'-') || atChar(u'+')) {
                exponent += char(m_text.at(m_pos).unicode());
                ++m_pos;
            } else if (take(m_locale.negativeSign())) {
                exponent += '-';
            }
            const qsizetype digitsStart = m_pos;
            while (m_pos < m_text.size() && isAsciiDigit(m_text.at(m_pos)))
                exponent += char(m_text.at(m_pos++).unicode());
            if (m_pos == digitsStart)
                m_pos = mark; // not an exponent after all; the caller rejects what is left
            else
                clean += exponent;
        }
        return decimalToDouble(clean);
    }

    const QString m_text;
    const QLocale m_locale = QLocale::system();
    const QString m_currencySymbol = m_locale.currencySymbol(QLocale::CurrencySymbol);
    qsizetype m_pos = 0;
    bool m_negative = false;
    bool m_signed = false;
    bool m_openParen = false;
    bool m_closedParen = false;
    bool m_currency = false;
    bool m_digitsRead = false;
};

// Rounded half to even; nullopt, an overflow, outside [low, high].
std::optional<double> roundedInRange(double value, double low, double high)
{
    const double rounded = std::nearbyint(value); // the default mode rounds halves to even
    if (!(rounded >= low && rounded <= high)) // NaN fails too
        return std::nullopt;
    return rounded;
}

double roundedOrRaise(double value, double low, double high)
{
    const std::optional<double> rounded = roundedInRange(value, low, high);
    if (!rounded)
        raiseError(6);
    return *rounded;
}

// Val's reading, its error told instead of raised: a scan of many names that cannot be read
// would otherwise throw for each.
ValRead readVal(const QString &text)
{
    ValReader reader(text);
    QChar c = reader.peek();
    if (c == u'&') {
        reader.take();
        const int radix = radixOfPrefixLetter(reader.peek());
        if (radix == 0)
            return {};
        reader.take();
        return valRadix(reader, radix);
    }

    bool negative = false;
    if (c == u'+' || c == u'-') {
        negative = c == u'-';
        reader.take();
    }
    std::string clean;
    bool digit = false;
    bool point = false;
    for (;; reader.take()) {
        c = reader.peek();
        if (isAsciiDigit(c)) {
            clean += char(c.unicode());
            digit = true;
        } else if (c == u'.' && !point) {
            clean += '.';
            point = true;
        } else {
            break;
        }
    }
    if (!digit)
        return {};

    c = reader.peek();
    if (c == u'e' || c == u'E' || c == u'd' || c == u'D') {
        reader.take();
        std::string exponent = "e";
        c = reader.peek();
        if (c == u'+' || c == u'-') {
            exponent += char(c.unicode());
            reader.take();
        }
        for (c = reader.peek(); isAsciiDigit(c); reader.take(), c = reader.peek())
            exponent += char(c.unicode());
        if (exponent.size() > 1 && isAsciiDigit(QLatin1Char(exponent.back())))
            clean += exponent;
    }

    double value = decimalToDouble(clean);
    if (std::isinf(value))
        return {0, 6};
    if (negative)
        value = -value;
    if (const qint32 error = integerSuffixError(value, reader.peek()))
        return {0, error};
    return {value + 0.0, 0}; // no negative zero
}

} // namespace

double Val(const QString &text)
{
    const ValRead read = readVal(text);
    if (read.error != 0)
        raiseError(read.error);
    return read.value;
}

std::optional<qint32> valAsLong(const QString &text)
{
    const ValRead read = readVal(text);
    if (read.error != 0)
        return std::nullopt;
    const std::optional<double> rounded = roundedInRange(read.value, -2147483648.0, 2147483647.0);
    if (!rounded)
        return std::nullopt;
    return qint32(*rounded);
}

qint16 CInt(const QString &text)
{
    return CInt(LocaleNumberParser(text).parse());
}

qint32 CLng(const QString &text)
{
    return CLng(LocaleNumberParser(text).parse());
}

float CSng(const QString &text)
{
    const double value = LocaleNumberParser(text).parse();
    if (std::fabs(value) > double(FLT_MAX))
        raiseError(6);
    return float(value);
}

qint16 CInt(double value)
{
    return qint16(roundedOrRaise(value, -32768.0, 32767.0));
}

qint32 CLng(double value)
{
    return qint32(roundedOrRaise(value, -2147483648.0, 2147483647.0));
}

QString Trim(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == u' ')
        ++first;
    while (last > first && text[last - 1] == u' ')
        --last;
    return text.mid(first, last - first);
}

} // namespace platform
