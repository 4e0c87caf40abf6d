#include "platform/hive/hiveformat.h"

#include <QStringDecoder>

#include <algorithm>

namespace platform::hive {

namespace {

// The first line of the older export, whose texts are 8-bit.
QString legacyHeaderLine()
{
    return QStringLiteral("REGEDIT4");
}

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

qsizetype skipBlanks(const QString &line, qsizetype pos)
{
    while (pos < line.size() && isBlank(line[pos]))
        ++pos;
    return pos;
}

// Reads a quoted text starting at the opening quote; pos ends after the closing one. A backslash
// escapes a backslash or a quote; before any other character it stands for itself.
bool readQuoted(const QString &line, qsizetype &pos, QString *out)
{
    out->clear();
    ++pos;
    // Taken a run at a time between the escapes: a character at a time, the text grew its
    // room again and again (a file of 10,000 values spent a fifth of its reading there).
    qsizetype run = pos;
    const auto takeRun = [&] { out->append(QStringView(line).sliced(run, pos - run)); };
    while (pos < line.size()) {
        const QChar c = line[pos];
        if (c == u'"') {
            takeRun();
            ++pos;
            return true;
        }
        if (c == u'\\' && pos + 1 < line.size()
            && (line[pos + 1] == u'\\' || line[pos + 1] == u'"')) {
            takeRun();
            out->append(line[pos + 1]);
            pos += 2;
            run = pos;
            continue;
        }
        ++pos;
    }
    return false;
}

bool readHexBytes(const QString &text, QByteArray *out)
{
    out->clear();
    QString compact;
    for (QChar c : text) {
        if (!isBlank(c))
            compact.append(c);
    }
    if (compact.isEmpty())
        return true;
    const QStringList pieces = compact.split(u',');
    for (const QString &piece : pieces) {
        if (piece.size() != 2 || !isHexDigit(piece[0]) || !isHexDigit(piece[1]))
            return false;
        out->append(char(piece.toUInt(nullptr, 16)));
    }
    return true;
}

QString textFromUtf16Le(const QByteArray &bytes, bool *ok)
{
    *ok = bytes.size() % 2 == 0;
    if (!*ok)
        return QString();
    QString text;
    text.reserve(bytes.size() / 2);
    for (qsizetype i = 0; i < bytes.size(); i += 2)
        text.append(QChar(char16_t(quint8(bytes[i]) | (quint8(bytes[i + 1]) << 8))));
    if (text.endsWith(QChar(u'\0')))
        text.chop(1);
    return text;
}

QByteArray utf16LeFromText(const QString &text)
{
    QByteArray bytes;
    bytes.reserve((text.size() + 1) * 2);
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    bytes.append(2, '\0');
    return bytes;
}

// The text of a file in the Western 8-bit code page: Latin-1, but for the range 0x80 to 0x9F,
// which holds the euro sign, typographic quotes and dashes there. The five codes the page
// leaves free stay the control characters Latin-1 gives them.
QString textFromCodePage(const QByteArray &bytes)
{
    static constexpr char16_t high[32]
        = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
           0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
           0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        const quint8 b = quint8(byte);
        text.append(QChar(b >= 0x80 && b < 0xA0 ? high[b - 0x80] : char16_t(b)));
    }
    return text;
}

// Eight-bit text of the older format: UTF-8 where it is valid UTF-8 (as files saved by hand
// today are), else the code page.
QString textFrom8Bit(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    return decoder.hasError() ? textFromCodePage(bytes) : text;
}

// The value part of a value line, after "=". Hex data may go on over the next lines after a
// trailing "\", so the reader may consume further lines. legacy: the file is the older export.
bool readData(const QString &rest, const QStringList &lines, qsizetype &lineIndex, bool legacy,
              RegistryValue *value)
{
    if (rest.startsWith(u'"')) {
        qsizetype pos = 0;
        if (!readQuoted(rest, pos, &value->text))
            return false;
        value->type = REG_SZ;
        return skipBlanks(rest, pos) == rest.size();
    }
    if (rest.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
        const QString digits = rest.mid(6).trimmed();
        if (digits.size() != 8 || !std::all_of(digits.begin(), digits.end(), isHexDigit))
            return false;
        const quint32 number = digits.toUInt(nullptr, 16);
        value->type = REG_DWORD;
        value->bytes.clear();
        for (int shift = 0; shift < 32; shift += 8)
            value->bytes.append(char((number >> shift) & 0xFF));
        return true;
    }
    if (!rest.startsWith(QLatin1String("hex"), Qt::CaseInsensitive))
        return false;
    qsizetype pos = 3;
    quint32 type = REG_BINARY;
    if (pos < rest.size() && rest[pos] == u'(') {
        const qsizetype close = rest.indexOf(u')', pos);
        if (close < 0)
            return false;
        const QString number = rest.mid(pos + 1, close - pos - 1);
        bool ok = !number.isEmpty() && std::all_of(number.begin(), number.end(), isHexDigit);
        type = ok ? number.toUInt(&ok, 16) : 0;
        if (!ok)
            return false;
        pos = close + 1;
    }
    if (pos >= rest.size() || rest[pos] != u':')
        return false;
    QString hex = rest.mid(pos + 1).trimmed();
    while (hex.endsWith(u'\\')) {
        hex.chop(1);
        if (++lineIndex >= lines.size())
            return false;
        QString next = lines[lineIndex];
        if (next.endsWith(u'\r'))
            next.chop(1);
        hex += next.trimmed();
    }
    QByteArray bytes;
    if (!readHexBytes(hex, &bytes))
        return false;
    value->type = type;
    if (type == REG_SZ) {
        // The older export keeps a text as 8-bit characters and its terminator.
        bool ok = true;
        if (legacy)
            value->text = textFrom8Bit(bytes.endsWith('\0') ? bytes.chopped(1) : bytes);
        else
            value->text = textFromUtf16Le(bytes, &ok);
        value->bytes.clear();
        return ok;
    }
    value->text.clear();
    value->bytes = bytes;
    return true;
}

// The file as text. Three forms are read: UTF-8, as this program writes it; UTF-16LE behind a
// byte-order mark, as the registry's own tools save an export; and the older "REGEDIT4"
// export in 8-bit text. Anything else that is not UTF-8 is damaged.
std::optional<QString> decodeHive(const QByteArray &bytes)
{
    if (bytes.startsWith("\xff\xfe")) {
        if (bytes.size() % 2 != 0)
            return std::nullopt;
        QString text;
        text.reserve(bytes.size() / 2 - 1);
        for (qsizetype i = 2; i < bytes.size(); i += 2)
            text.append(QChar(char16_t(quint8(bytes[i]) | (quint8(bytes[i + 1]) << 8))));
        return text;
    }
    const QByteArray body = bytes.startsWith("\xef\xbb\xbf") ? bytes.mid(3) : bytes;
    if (body.startsWith(legacyHeaderLine().toLatin1()))
        return textFrom8Bit(body);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(body);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString quoted(const QString &text)
{
    QString out = QStringLiteral("\"");
    for (QChar c : text) {
        if (c == u'\\' || c == u'"')
            out.append(u'\\');
        out.append(c);
    }
    out.append(u'"');
    return out;
}

// Hex data the way the export writes it: two digits a byte, commas between, lines wrapped
// with a trailing "\" to stay under 80 columns.
QString hexData(const QString &prefix, const QByteArray &bytes)
{
    QString out = prefix;
    qsizetype column = out.size();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        out += QString::number(quint8(bytes[i]), 16).rightJustified(2, u'0');
        column += 2;
        if (i + 1 < bytes.size()) {
            out.append(u',');
            ++column;
            if (column > 76) {
                out += QStringLiteral("\\\n  ");
                column = 2;
            }
        }
    }
    return out;
}

QString valueLine(const RegistryValue &value)
{
    const QString name = value.name.isEmpty() ? QStringLiteral("@") : quoted(value.name);
    if (value.type == REG_SZ) {
        if (hasLineBreakOrNul(value.text) || !QStringView(value.text).isValidUtf16())
            return hexData(name + QStringLiteral("=hex(1):"), utf16LeFromText(value.text));
        return name + u'=' + quoted(value.text);
    }
    if (value.type == REG_DWORD && value.bytes.size() == 4) {
        quint32 number = 0;
        for (int i = 3; i >= 0; --i)
            number = (number << 8) | quint8(value.bytes[i]);
        return name + QStringLiteral("=dword:")
            + QString::number(number, 16).rightJustified(8, u'0');
    }
    if (value.type == REG_BINARY)
        return hexData(name + QStringLiteral("=hex:"), value.bytes);
    return hexData(name + QStringLiteral("=hex(") + QString::number(value.type, 16)
                       + QStringLiteral("):"),
                   value.bytes);
}

void writeKeyLines(const RegistryKey &key, const QString &path, QString &out)
{
    out += u'[' + path + QStringLiteral("]\n");
    for (const RegistryValue &value : key.values)
        out += valueLine(value) + u'\n';
    out += u'\n';
}

} // namespace

QString headerLine()
{
    return QStringLiteral("Windows Registry Editor Version 5.00");
}

std::optional<RegistryKey> parseHive(const QByteArray &bytes, const QString &rootName)
{
    RegistryKey root;
    if (bytes.isEmpty())
        return root;
    const std::optional<QString> text = decodeHive(bytes);
    if (!text || text->contains(QChar(u'\0')))
        return std::nullopt;
    const QStringList lines = text->split(u'\n');
    const QString firstLine = lines.first().trimmed();
    const bool legacy = firstLine == legacyHeaderLine();
    if (!legacy && firstLine != headerLine())
        return std::nullopt;

    RegistryKey *current = nullptr;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Cut to size in one copy where it needs cutting at all: a chop of the shared line
        // copied it, and the blanks' cut copied it again.
        const QString &whole = lines[i];
        const qsizetype end = whole.endsWith(u'\r') ? whole.size() - 1 : whole.size();
        const qsizetype start = std::min(skipBlanks(whole, 0), end);
        const QString line
            = start == 0 && end == whole.size() ? whole : whole.mid(start, end - start);
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[')) {
            qsizetype last = line.size();
            while (last > 0 && isBlank(line[last - 1]))
                --last;
            if (last < 2 || line[last - 1] != u']')
                return std::nullopt;
            QStringList names = line.mid(1, last - 2).split(u'\\');
            if (!namesEqualFolded(names.takeFirst(), rootName))
                return std::nullopt;
            names.removeAll(QString());
            if (names.size() > maximumDepth)
                return std::nullopt;
            current = &makeKey(root, names, nullptr);
            continue;
        }
        if (!current || (!line.startsWith(u'"') && !line.startsWith(u'@')))
            return std::nullopt;
        RegistryValue value;
        qsizetype pos = 0;
        if (line.startsWith(u'@'))
            pos = 1;
        else if (!readQuoted(line, pos, &value.name))
            return std::nullopt;
        pos = skipBlanks(line, pos);
        if (pos >= line.size() || line[pos] != u'=')
            return std::nullopt;
        if (!readData(line.mid(skipBlanks(line, pos + 1)), lines, i, legacy, &value))
            return std::nullopt;
        current->putValue(std::move(value));
    }
    return root;
}

// Every key in order, each below its parent, without recursing: one entry of the stack a level.
QByteArray serializeHive(const RegistryKey &root, const QString &rootName)
{
    QString out = headerLine() + QStringLiteral("\n\n");
    QString path = rootName;
    if (!root.values.empty())
        writeKeyLines(root, path, out);
    struct Level
    {
        std::vector<const RegistryKey *> subkeys;
        size_t next = 0;
        qsizetype pathLength = 0;
    };
    std::vector<Level> levels;
    levels.push_back(Level{root.sortedSubkeys(), 0, path.size()});
    while (!levels.empty()) {
        Level &level = levels.back();
        if (level.next == level.subkeys.size()) {
            levels.pop_back();
            continue;
        }
        const RegistryKey &key = *level.subkeys[level.next++];
        path.truncate(level.pathLength);
        path += u'\\' + key.name;
        writeKeyLines(key, path, out);
        levels.push_back(Level{key.sortedSubkeys(), 0, path.size()}); // level is stale from here
    }
    return out.toUtf8();
}

} // namespace platform::hive
