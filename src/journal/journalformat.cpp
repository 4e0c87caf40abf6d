#include "journal/journalformat.h"

#include <charconv>

namespace journalformat {

namespace {

bool isPlain(unsigned char c)
{
    return c > ' ' && c <= '~' && c != '%';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

void appendEscaped(QByteArray &out, QByteArrayView bytes)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    qsizetype plainFrom = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (isPlain(c))
            continue;
        out.append(bytes.sliced(plainFrom, i - plainFrom));
        const char escape[3] = {'%', kHex[c >> 4], kHex[c & 0xf]};
        out.append(escape, 3);
        plainFrom = i + 1;
    }
    out.append(bytes.sliced(plainFrom));
}

std::optional<QByteArray> unescaped(QByteArrayView field)
{
    if (field.isEmpty())
        return std::nullopt;
    QByteArray bytes;
    bytes.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] != '%') {
            bytes.append(field[i]);
            continue;
        }
        if (i + 2 >= field.size())
            return std::nullopt;
        const int high = hexValue(field[i + 1]);
        const int low = hexValue(field[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.append(char(high << 4 | low));
        i += 2;
    }
    return bytes;
}

void appendNumber(QByteArray &out, quint64 value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr - buffer);
}

std::optional<quint64> number(QByteArrayView field)
{
    quint64 value = 0;
    const char *end = field.data() + field.size();
    if (field.isEmpty() || field[0] == '+' || field[0] == '-')
        return std::nullopt;
    const auto result = std::from_chars(field.data(), end, value);
    if (result.ec != std::errc() || result.ptr != end)
        return std::nullopt;
    return value;
}

QList<QByteArrayView> fields(QByteArrayView line)
{
    QList<QByteArrayView> result;
    qsizetype from = 0;
    for (qsizetype i = 0; i <= line.size(); ++i) {
        if (i == line.size() || line[i] == ' ') {
            result.append(line.sliced(from, i - from));
            from = i + 1;
        }
    }
    return result;
}

} // namespace journalformat
