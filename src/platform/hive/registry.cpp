#include "platform/hive/registry.h"

#include "platform/files/casefold.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QString headerLine()
{
    return QStringLiteral("Windows Registry Editor Version 5.00");
}

// The first line of the older export, whose texts are 8-bit.
QString legacyHeaderLine()
{
    return QStringLiteral("REGEDIT4");
}

// Deeper than any real hive; a file nested further is taken for damaged, and no key is made
// below it.
constexpr qsizetype maximumDepth = 512;

// ---------------------------------------------------------------------------------------------
// The tree

struct RegistryValue
{
    QString name;
    quint32 type = REG_SZ;
    QString text; // REG_SZ
    QByteArray bytes; // every other type

    bool sameData(const RegistryValue &other) const
    {
        return type == other.type && text == other.text && bytes == other.bytes;
    }
};

// In a key of more than a few values or subkeys, names are looked up through a hash of their
// folded spelling, so a key of n values or n subkeys loads in O(n). Values keep the order they were
// created in; subkeys are kept in no order and sorted by folded name where the order shows
// (enumeration, the file).
//
// A tree may be as deep as a hive allows, so nothing that walks it recurses: the writer keeps a
// stack of its own, and the destructor takes the levels below it apart one by one (the default
// one would recurse once per level through the vectors of subkeys).
struct RegistryKey
{
    QString name;
    QString folded;
    std::vector<RegistryValue> values; // in order of creation
    std::vector<RegistryKey> subkeys; // unordered; see sortedSubkeys()
    QHash<QString, qsizetype> valueIndex; // folded name -> position in values, or empty
    QHash<QString, qsizetype> subkeyIndex; // folded name -> position in subkeys, or empty

    RegistryKey() = default;
    RegistryKey(const QString &keyName, const QString &foldedName)
        : name(keyName)
        , folded(foldedName)
    { }
    RegistryKey(RegistryKey &&) noexcept = default;
    RegistryKey &operator=(RegistryKey &&) noexcept = default;
    RegistryKey(const RegistryKey &) = delete;
    RegistryKey &operator=(const RegistryKey &) = delete;

    ~RegistryKey()
    {
        std::vector<RegistryKey> pending;
        pending.swap(subkeys);
        while (!pending.empty()) {
            RegistryKey key = std::move(pending.back());
            pending.pop_back();
            for (RegistryKey &child : key.subkeys)
                pending.push_back(std::move(child));
            key.subkeys.clear(); // only husks now, with nothing below them
        }
    }

    // Small keys, the usual ones, are searched in place; a key grows its indexes when it passes
    // this many values or subkeys.
    static constexpr size_t indexedFrom = 16;

    qsizetype valuePosition(const QString &valueName) const
    {
        if (valueIndex.isEmpty()) {
            for (size_t i = 0; i < values.size(); ++i) {
                if (namesEqualFolded(values[i].name, valueName))
                    return qsizetype(i);
            }
            return -1;
        }
        return valueIndex.value(foldName(valueName), -1);
    }

    RegistryValue *findValue(const QString &valueName)
    {
        const qsizetype position = valuePosition(valueName);
        return position < 0 ? nullptr : &values[size_t(position)];
    }

    void addValue(RegistryValue value)
    {
        values.push_back(std::move(value));
        if (!valueIndex.isEmpty()) {
            valueIndex.insert(foldName(values.back().name), qsizetype(values.size() - 1));
        } else if (values.size() > indexedFrom) {
            for (size_t i = 0; i < values.size(); ++i)
                valueIndex.insert(foldName(values[i].name), qsizetype(i));
        }
    }

    bool removeValue(const QString &valueName)
    {
        const qsizetype position = valuePosition(valueName);
        if (position < 0)
            return false;
        if (!valueIndex.isEmpty()) {
            valueIndex.remove(foldName(values[size_t(position)].name));
            for (size_t i = size_t(position) + 1; i < values.size(); ++i)
                valueIndex[foldName(values[i].name)] = qsizetype(i - 1);
        }
        values.erase(values.begin() + position);
        return true;
    }

    qsizetype subkeyPosition(const QString &foldedName) const
    {
        if (subkeyIndex.isEmpty()) {
            for (size_t i = 0; i < subkeys.size(); ++i) {
                if (subkeys[i].folded == foldedName)
                    return qsizetype(i);
            }
            return -1;
        }
        return subkeyIndex.value(foldedName, -1);
    }

    RegistryKey *findSubkey(const QString &keyName)
    {
        const qsizetype position = subkeyPosition(foldName(keyName));
        return position < 0 ? nullptr : &subkeys[size_t(position)];
    }

    // The subkey of that name, made when there is none. The reference lasts until the next
    // subkey is added to this key.
    RegistryKey &subkey(const QString &keyName, bool *created)
    {
        QString foldedName = foldName(keyName);
        const qsizetype position = subkeyPosition(foldedName);
        if (position >= 0)
            return subkeys[size_t(position)];
        if (created)
            *created = true;
        subkeys.emplace_back(keyName, std::move(foldedName));
        if (!subkeyIndex.isEmpty()) {
            subkeyIndex.insert(subkeys.back().folded, qsizetype(subkeys.size() - 1));
        } else if (subkeys.size() > indexedFrom) {
            for (size_t i = 0; i < subkeys.size(); ++i)
                subkeyIndex.insert(subkeys[i].folded, qsizetype(i));
        }
        return subkeys.back();
    }

    void removeSubkey(const QString &keyName)
    {
        const qsizetype found = subkeyPosition(foldName(keyName));
        if (found < 0)
            return;
        const size_t position = size_t(found);
        subkeyIndex.remove(subkeys[position].folded);
        if (position + 1 != subkeys.size()) {
            subkeys[position] = std::move(subkeys.back());
            if (!subkeyIndex.isEmpty())
                subkeyIndex[subkeys[position].folded] = qsizetype(position);
        }
        subkeys.pop_back();
    }

    std::vector<const RegistryKey *> sortedSubkeys() const
    {
        std::vector<const RegistryKey *> sorted;
        sorted.reserve(subkeys.size());
        for (const RegistryKey &key : subkeys)
            sorted.push_back(&key);
        std::sort(sorted.begin(), sorted.end(),
                  [](const RegistryKey *a, const RegistryKey *b) { return a->folded < b->folded; });
        return sorted;
    }
};

RegistryKey *findKey(RegistryKey &root, const QStringList &path)
{
    RegistryKey *key = &root;
    for (const QString &name : path) {
        key = key->findSubkey(name);
        if (!key)
            return nullptr;
    }
    return key;
}

RegistryKey &makeKey(RegistryKey &root, const QStringList &path, bool *created)
{
    RegistryKey *key = &root;
    for (const QString &name : path)
        key = &key->subkey(name, created);
    return *key;
}

// The names as the tree spells them, for a path known to exist.
QStringList storedSpelling(RegistryKey &root, const QStringList &path)
{
    QStringList spelled;
    RegistryKey *key = &root;
    for (const QString &name : path) {
        key = key->findSubkey(name);
        spelled.append(key->name);
    }
    return spelled;
}

// Names and texts that the line-based file cannot carry as they stand.
bool hasLineBreakOrNul(const QString &text)
{
    return text.contains(u'\n') || text.contains(u'\r') || text.contains(QChar(u'\0'));
}

bool isValidName(const QString &name)
{
    return !hasLineBreakOrNul(name) && QStringView(name).isValidUtf16();
}

// ---------------------------------------------------------------------------------------------
// The text format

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
    while (pos < line.size()) {
        const QChar c = line[pos];
        if (c == u'"') {
            ++pos;
            return true;
        }
        if (c == u'\\' && pos + 1 < line.size()
            && (line[pos + 1] == u'\\' || line[pos + 1] == u'"')) {
            out->append(line[pos + 1]);
            pos += 2;
            continue;
        }
        out->append(c);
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
    const QString text = decoder(body);
    if (decoder.hasError())
        return std::nullopt;
    return text;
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
        QString line = lines[i];
        if (line.endsWith(u'\r'))
            line.chop(1);
        line = line.mid(skipBlanks(line, 0));
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[')) {
            while (!line.isEmpty() && isBlank(line.back()))
                line.chop(1);
            if (!line.endsWith(u']'))
                return std::nullopt;
            QStringList names = line.mid(1, line.size() - 2).split(u'\\');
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
        if (RegistryValue *existing = current->findValue(value.name))
            *existing = std::move(value);
        else
            current->addValue(std::move(value));
    }
    return root;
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

// ---------------------------------------------------------------------------------------------
// The files

enum class Hive { User, Machine };

struct HiveLocation
{
    Hive hive = Hive::User;
    QString path;
    QString rootName;
};

QString homeFolder()
{
    const QString home = qEnvironmentVariable("HOME");
    if (!home.isEmpty())
        return home;
    if (const passwd *entry = getpwuid(geteuid()))
        return QFile::decodeName(entry->pw_dir);
    return QString();
}

// Relative entries are ignored, as the base directory rules ask.
QString configHome()
{
    const QString configured = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!configured.isEmpty() && QDir::isAbsolutePath(configured))
        return configured;
    const QString home = homeFolder();
    return home.isEmpty() ? QString() : home + QStringLiteral("/.config");
}

HiveLocation locate(Hive hive)
{
    HiveLocation location;
    location.hive = hive;
    if (hive == Hive::User) {
        location.rootName = QStringLiteral("HKEY_CURRENT_USER");
        const QString base = configHome();
        if (!base.isEmpty())
            location.path = base + QStringLiteral("/varnoke/user.reg");
    } else {
        location.rootName = QStringLiteral("HKEY_LOCAL_MACHINE");
        location.path = machineHivePath();
    }
    return location;
}

bool readWholeFile(const QString &path, QByteArray *bytes, bool *missing)
{
    *missing = false;
    bytes->clear();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *missing = errno == ENOENT || errno == ENOTDIR;
        return *missing;
    }
    char buffer[16384];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            bytes->append(buffer, n);
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            ok = false;
            break;
        }
    }
    ::close(fd);
    return ok;
}

bool writeAll(int fd, const QByteArray &data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += n;
    }
    return true;
}

void syncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Temporary files are named "<hive>.tmp.<pid>.<six letters or digits>", beside the hive; the
// owner's process id lets the next start tell a leftover of a killed process from a file being
// written right now (see removeLeftovers()).
QByteArray temporaryPrefix(const QByteArray &target)
{
    return target + ".tmp." + QByteArray::number(qint64(::getpid())) + '.';
}

// Gives the unnamed file open on fd a temporary name in its folder; false when the system cannot
// (no /proc, or a file system that refuses links).
bool nameUnnamedFile(int fd, const QByteArray &target, QByteArray *temporary)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        *temporary = temporaryPrefix(target);
        for (int i = 0; i < 6; ++i)
            temporary->append(alphabet[QRandomGenerator::global()->bounded(62)]);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, temporary->constData(),
                     AT_SYMLINK_FOLLOW)
            == 0)
            return true;
        if (errno != EEXIST)
            break;
    }
    temporary->clear();
    return false;
}

// Writes the complete new content under a temporary name in the target's folder. Where the file
// system has O_TMPFILE the file has no name at all until it is complete and flushed, so a process
// killed while writing leaves nothing behind; it is then named just before the rename.
bool writeTemporary(const QByteArray &target, const QByteArray &folder, const QByteArray &data,
                    QByteArray *temporary)
{
    temporary->clear();
    int fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd >= 0) {
        bool ok = writeAll(fd, data) && ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && ::fsync(fd) == 0
            && nameUnnamedFile(fd, target, temporary);
        ok = ::close(fd) == 0 && ok;
        if (ok)
            return true;
        if (!temporary->isEmpty())
            ::unlink(temporary->constData());
    }
    // No unnamed files here (or no way to name one): a named file from the start.
    *temporary = temporaryPrefix(target) + "XXXXXX";
    fd = ::mkostemp(temporary->data(), O_CLOEXEC);
    if (fd < 0) {
        temporary->clear();
        return false;
    }
    bool ok = writeAll(fd, data) && ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        ::unlink(temporary->constData());
        temporary->clear();
    }
    return ok;
}

// Replaces the file whole: a reader sees the old content or the new, never a mixture, and a
// crash leaves one of the two.
bool replaceFile(const QString &path, const QByteArray &data)
{
    const QByteArray target = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    QByteArray temporary;
    if (!writeTemporary(target, folder, data, &temporary))
        return false;
    if (::rename(temporary.constData(), target.constData()) != 0) {
        ::unlink(temporary.constData());
        return false;
    }
    syncFolder(folder);
    return true;
}

bool ensureFolder(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (QFileInfo(folder).isDir())
        return true;
    // The parent as the environment has it; our own folder private to the user.
    if (!QDir().mkpath(QFileInfo(folder).absolutePath()))
        return false;
    return ::mkdir(QFile::encodeName(folder).constData(), S_IRWXU) == 0 || errno == EEXIST;
}

// Renames without replacing: an existing target makes it fail with EEXIST.
bool renameNoReplace(const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL)
        return false;
    // A file system without the flag: a hard link publishes without replacing too.
    if (::link(from.constData(), to.constData()) != 0)
        return false;
    ::unlink(from.constData());
    return true;
}

// Moves a damaged hive out of the way under a name of its own, never over an earlier one.
bool setAside(const QString &path)
{
    const QByteArray from = QFile::encodeName(path);
    for (int n = 0; n < 1000; ++n) {
        const QString number = n == 0 ? QString() : u'.' + QString::number(n);
        const QString name = path + number + QStringLiteral(".damaged");
        if (renameNoReplace(from, QFile::encodeName(name))) {
            qWarning("The settings file %s could not be read; it was kept as %s and the "
                     "settings start empty.",
                     qUtf8Printable(path), qUtf8Printable(name));
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// An exclusive advisory lock on the hive's lock file, held for the lifetime of the object. The
// kernel lets it go when the process ends, so a crash never leaves the hive locked.
class HiveLock
{
public:
    explicit HiveLock(const QString &hivePath)
    {
        m_fd = ::open(QFile::encodeName(hivePath + QStringLiteral(".lock")).constData(),
                      O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (m_fd < 0)
            return;
        int result;
        do {
            result = ::flock(m_fd, LOCK_EX);
        } while (result != 0 && errno == EINTR);
        if (result != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~HiveLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    HiveLock(const HiveLock &) = delete;
    HiveLock &operator=(const HiveLock &) = delete;

    bool isLocked() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// Whether name is a temporary file of the hive named hiveName: "<hive>.tmp.<pid>.<6>", or
// "<hive>.tmp.<6>" as earlier versions named them (owner 0: unknown), where <6> is six letters
// or digits. Nothing else is ever taken for one.
bool isTemporaryName(const QByteArray &name, const QByteArray &hiveName, pid_t *owner)
{
    const QByteArray prefix = hiveName + ".tmp.";
    if (!name.startsWith(prefix))
        return false;
    const QByteArray rest = name.mid(prefix.size());
    const auto isAlnum = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    };
    if (rest.size() < 6 || !std::all_of(rest.end() - 6, rest.end(), isAlnum))
        return false;
    if (rest.size() == 6) {
        *owner = 0;
        return true;
    }
    const QByteArray number = rest.chopped(7);
    if (rest[rest.size() - 7] != '.' || number.isEmpty() || number.size() > 9
        || !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    *owner = pid_t(number.toInt());
    return *owner > 0;
}

// Removes the temporary files that processes killed while writing the hive left beside it, once
// per hive and process, at its first use. Only a holder of the lock ever writes one, so under
// the lock none is in use; a file whose owner still runs is kept all the same, in case someone
// removed the lock file while that owner held it. A file of another host's process on a shared
// home is safe too, as that owner would hold the lock.
void removeLeftovers(const HiveLocation &location, bool locked)
{
    static QSet<QString> done;
    if (location.hive != Hive::User || location.path.isEmpty() || done.contains(location.path))
        return;
    done.insert(location.path);

    const QFileInfo hive(location.path);
    const QByteArray folder = QFile::encodeName(hive.absolutePath());
    const QByteArray hiveName = QFile::encodeName(hive.fileName());
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return;
    std::vector<std::pair<QByteArray, pid_t>> found;
    while (const dirent *entry = ::readdir(dir)) {
        pid_t owner = 0;
        if (isTemporaryName(QByteArray(entry->d_name), hiveName, &owner))
            found.emplace_back(folder + '/' + entry->d_name, owner);
    }
    ::closedir(dir);
    if (found.empty())
        return;

    std::optional<HiveLock> lock;
    if (!locked) {
        lock.emplace(location.path);
        if (!lock->isLocked())
            return;
    }
    for (const auto &[path, owner] : found) {
        struct stat st = {};
        if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (owner != 0 && !(::kill(owner, 0) != 0 && errno == ESRCH))
            continue;
        ::unlink(path.constData());
    }
}

struct LoadedHive
{
    RegistryKey root;
    LSTATUS status = ERROR_SUCCESS;
    bool damagedInPlace = false; // unreadable and still there: it must not be overwritten
};

LoadedHive loadHive(const HiveLocation &location, bool locked)
{
    LoadedHive loaded;
    if (location.path.isEmpty())
        return loaded;
    removeLeftovers(location, locked);
    QByteArray bytes;
    bool missing = false;
    if (!readWholeFile(location.path, &bytes, &missing)) {
        loaded.status = ERROR_CANTREAD;
        return loaded;
    }
    if (missing)
        return loaded;
    if (std::optional<RegistryKey> root = parseHive(bytes, location.rootName)) {
        loaded.root = std::move(*root);
        return loaded;
    }
    if (location.hive == Hive::Machine) {
        qWarning("The machine settings file %s could not be read and is ignored.",
                 qUtf8Printable(location.path));
        return loaded;
    }
    if (!locked) {
        // Another copy of the program may be replacing the file right now: look again under
        // the lock before setting anything aside.
        HiveLock lock(location.path);
        if (lock.isLocked())
            return loadHive(location, true);
        loaded.damagedInPlace = true;
        return loaded;
    }
    loaded.damagedInPlace = !setAside(location.path);
    return loaded;
}

// ---------------------------------------------------------------------------------------------
// Handles

struct KeyRef
{
    Hive hive = Hive::User;
    QStringList path;
    quint32 access = KEY_ALL_ACCESS;
};

struct Registry
{
    std::recursive_mutex mutex;
    std::map<HKEY, KeyRef> handles;
    HKEY nextHandle = 1;
};

Registry &registry()
{
    static Registry instance;
    return instance;
}

LSTATUS resolve(HKEY hKey, KeyRef *ref)
{
    if (hKey == HKEY_CURRENT_USER || hKey == HKEY_LOCAL_MACHINE) {
        *ref = KeyRef{hKey == HKEY_CURRENT_USER ? Hive::User : Hive::Machine, {}, KEY_ALL_ACCESS};
        return ERROR_SUCCESS;
    }
    const auto it = registry().handles.find(hKey);
    if (it == registry().handles.end())
        return ERROR_INVALID_HANDLE;
    *ref = it->second;
    return ERROR_SUCCESS;
}

LSTATUS splitPath(const QString &subKey, QStringList *names)
{
    names->clear();
    if (subKey.startsWith(u'\\'))
        return ERROR_BAD_PATHNAME;
    for (const QString &name : subKey.split(u'\\', Qt::SkipEmptyParts)) {
        if (!isValidName(name))
            return ERROR_INVALID_PARAMETER;
        names->append(name);
    }
    return ERROR_SUCCESS;
}

HKEY newHandle(const KeyRef &ref)
{
    Registry &r = registry();
    while (r.nextHandle <= 0 || r.handles.count(r.nextHandle))
        r.nextHandle = r.nextHandle <= 0 ? 1 : r.nextHandle + 1;
    const HKEY handle = r.nextHandle++;
    r.handles[handle] = ref;
    return handle;
}

// The user hive held in memory by a RegistryBatch: locked and loaded at its first change.
struct PendingBatch
{
    int depth = 0;
    std::unique_ptr<HiveLock> lock;
    std::optional<LoadedHive> loaded;
    HiveLocation location;
    LSTATUS status = ERROR_SUCCESS; // why the hive could not be taken, if it could not
    bool changed = false;
};

PendingBatch &pendingBatch()
{
    static PendingBatch batch;
    return batch;
}

// The batch's copy of the user hive, taken under the lock at the first change.
LoadedHive *batchHive(LSTATUS *status)
{
    PendingBatch &batch = pendingBatch();
    if (!batch.loaded && batch.status == ERROR_SUCCESS) {
        batch.location = locate(Hive::User);
        if (batch.location.path.isEmpty() || !ensureFolder(batch.location.path)) {
            batch.status = ERROR_CANTWRITE;
        } else {
            batch.lock = std::make_unique<HiveLock>(batch.location.path);
            if (!batch.lock->isLocked()) {
                batch.status = ERROR_CANTWRITE;
            } else {
                LoadedHive loaded = loadHive(batch.location, true);
                if (loaded.status != ERROR_SUCCESS)
                    batch.status = loaded.status;
                else if (loaded.damagedInPlace)
                    batch.status = ERROR_REGISTRY_CORRUPT;
                else
                    batch.loaded = std::move(loaded);
            }
        }
        if (batch.status != ERROR_SUCCESS)
            batch.lock.reset();
    }
    *status = batch.status;
    return batch.loaded ? &*batch.loaded : nullptr;
}

template<typename Read>
LSTATUS readHive(Hive hive, Read &&read)
{
    if (hive == Hive::User && pendingBatch().loaded)
        return read(pendingBatch().loaded->root);
    LoadedHive loaded = loadHive(locate(hive), false);
    if (loaded.status != ERROR_SUCCESS)
        return loaded.status;
    return read(loaded.root);
}

// Runs change(root, changed) on the hive as it is on disk now, under the lock, and writes the
// result back when the change succeeded and changed something.
template<typename Change>
LSTATUS modifyHive(Hive hive, Change &&change)
{
    if (hive == Hive::Machine)
        return ERROR_ACCESS_DENIED;
    if (pendingBatch().depth > 0) {
        LSTATUS status = ERROR_SUCCESS;
        LoadedHive *held = batchHive(&status);
        if (!held)
            return status;
        bool changed = false;
        status = change(held->root, changed);
        if (status == ERROR_SUCCESS && changed)
            pendingBatch().changed = true;
        return status;
    }
    const HiveLocation location = locate(hive);
    if (location.path.isEmpty() || !ensureFolder(location.path))
        return ERROR_CANTWRITE;
    HiveLock lock(location.path);
    if (!lock.isLocked())
        return ERROR_CANTWRITE;
    LoadedHive loaded = loadHive(location, true);
    if (loaded.status != ERROR_SUCCESS)
        return loaded.status;
    if (loaded.damagedInPlace)
        return ERROR_REGISTRY_CORRUPT;
    bool changed = false;
    const LSTATUS status = change(loaded.root, changed);
    if (status != ERROR_SUCCESS || !changed)
        return status;
    return replaceFile(location.path, serializeHive(loaded.root, location.rootName))
        ? ERROR_SUCCESS
        : ERROR_CANTWRITE;
}

} // namespace

RegistryBatch::RegistryBatch()
{
    std::lock_guard guard(registry().mutex);
    ++pendingBatch().depth;
}

RegistryBatch::~RegistryBatch()
{
    std::lock_guard guard(registry().mutex);
    PendingBatch &batch = pendingBatch();
    if (--batch.depth > 0)
        return;
    if (batch.loaded && batch.changed
        && !replaceFile(batch.location.path,
                        serializeHive(batch.loaded->root, batch.location.rootName)))
        qWarning("The settings could not be written to %s.", qUtf8Printable(batch.location.path));
    batch = PendingBatch();
}

namespace {

void describe(const RegistryValue &value, quint32 *type, QString *data, quint32 *dataSize)
{
    if (type)
        *type = value.type;
    if (value.type == REG_SZ) {
        if (data)
            *data = value.text;
        if (dataSize)
            *dataSize = value.text.isEmpty() ? 0 : quint32(value.text.size() + 1);
    } else {
        if (data)
            *data = QString::fromLatin1(value.bytes);
        if (dataSize)
            *dataSize = quint32(value.bytes.size());
    }
}

LSTATUS setValue(HKEY hKey, const QString &valueName, const RegistryValue &value)
{
    std::lock_guard guard(registry().mutex);
    KeyRef ref;
    if (const LSTATUS status = resolve(hKey, &ref))
        return status;
    if (ref.hive == Hive::Machine)
        return ERROR_ACCESS_DENIED;
    if (!(ref.access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    if (!isValidName(valueName))
        return ERROR_INVALID_PARAMETER;
    return modifyHive(ref.hive, [&](RegistryKey &root, bool &changed) {
        RegistryKey *key = findKey(root, ref.path);
        if (!key)
            return ERROR_KEY_DELETED;
        if (RegistryValue *existing = key->findValue(valueName)) {
            if (existing->sameData(value))
                return ERROR_SUCCESS;
            // The value keeps the spelling it was created with.
            const QString spelling = existing->name;
            *existing = value;
            existing->name = spelling;
        } else {
            RegistryValue added = value;
            added.name = valueName;
            key->addValue(std::move(added));
        }
        changed = true;
        return ERROR_SUCCESS;
    });
}

} // namespace

// ---------------------------------------------------------------------------------------------

LSTATUS RegOpenKeyExA(HKEY hKey, const QString &subKey, quint32 options, quint32 samDesired,
                      HKEY *phkResult)
{
    Q_UNUSED(options);
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    *phkResult = 0;
    std::lock_guard guard(registry().mutex);
    KeyRef base;
    if (const LSTATUS status = resolve(hKey, &base))
        return status;
    QStringList names;
    if (const LSTATUS status = splitPath(subKey, &names))
        return status;
    KeyRef opened{base.hive, base.path + names, samDesired};
    const LSTATUS status = readHive(base.hive, [&](RegistryKey &root) {
        if (!findKey(root, base.path))
            return ERROR_KEY_DELETED;
        if (!findKey(root, opened.path))
            return ERROR_FILE_NOT_FOUND;
        opened.path = storedSpelling(root, opened.path);
        return ERROR_SUCCESS;
    });
    if (status == ERROR_SUCCESS)
        *phkResult = newHandle(opened);
    return status;
}

LSTATUS RegCreateKeyExA(HKEY hKey, const QString &subKey, quint32 options, quint32 samDesired,
                        HKEY *phkResult, quint32 *disposition)
{
    Q_UNUSED(options);
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    *phkResult = 0;
    std::lock_guard guard(registry().mutex);
    KeyRef base;
    if (const LSTATUS status = resolve(hKey, &base))
        return status;
    if (base.hive == Hive::Machine)
        return ERROR_ACCESS_DENIED;
    QStringList names;
    if (const LSTATUS status = splitPath(subKey, &names))
        return status;
    KeyRef opened{base.hive, base.path + names, samDesired};
    if (opened.path.size() > maximumDepth)
        return ERROR_BAD_PATHNAME;
    bool created = false;
    const LSTATUS status = modifyHive(base.hive, [&](RegistryKey &root, bool &changed) {
        if (!findKey(root, base.path))
            return ERROR_KEY_DELETED;
        if (!names.isEmpty() && !(base.access & KEY_CREATE_SUB_KEY) && !findKey(root, opened.path))
            return ERROR_ACCESS_DENIED;
        makeKey(root, opened.path, &created);
        changed = created;
        opened.path = storedSpelling(root, opened.path);
        return ERROR_SUCCESS;
    });
    if (status != ERROR_SUCCESS)
        return status;
    *phkResult = newHandle(opened);
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

LSTATUS RegQueryValueExA(HKEY hKey, const QString &valueName, quint32 *type, QString *data,
                         quint32 *dataSize)
{
    std::lock_guard guard(registry().mutex);
    KeyRef ref;
    if (const LSTATUS status = resolve(hKey, &ref))
        return status;
    if (!(ref.access & KEY_QUERY_VALUE))
        return ERROR_ACCESS_DENIED;
    return readHive(ref.hive, [&](RegistryKey &root) {
        RegistryKey *key = findKey(root, ref.path);
        if (!key)
            return ERROR_KEY_DELETED;
        const RegistryValue *value = key->findValue(valueName);
        if (!value)
            return ERROR_FILE_NOT_FOUND;
        describe(*value, type, data, dataSize);
        return ERROR_SUCCESS;
    });
}

LSTATUS RegSetValueExA(HKEY hKey, const QString &valueName, quint32 type, const QString &data)
{
    RegistryValue value;
    value.type = type;
    if (type == REG_SZ) {
        value.text = data;
    } else {
        if (std::any_of(data.begin(), data.end(), [](QChar c) { return c.unicode() > 0xFF; }))
            return ERROR_INVALID_PARAMETER;
        value.bytes = data.toLatin1();
    }
    return setValue(hKey, valueName, value);
}

LSTATUS RegSetValueExA(HKEY hKey, const QString &valueName, quint32 type, const QByteArray &data)
{
    RegistryValue value;
    value.type = type;
    if (type == REG_SZ)
        value.text = QString::fromUtf8(data);
    else
        value.bytes = data;
    return setValue(hKey, valueName, value);
}

LSTATUS RegDeleteKeyA(HKEY hKey, const QString &subKey)
{
    std::lock_guard guard(registry().mutex);
    KeyRef base;
    if (const LSTATUS status = resolve(hKey, &base))
        return status;
    if (base.hive == Hive::Machine)
        return ERROR_ACCESS_DENIED;
    QStringList names;
    if (const LSTATUS status = splitPath(subKey, &names))
        return status;
    const QStringList target = base.path + names;
    if (target.isEmpty())
        return ERROR_ACCESS_DENIED;
    return modifyHive(base.hive, [&](RegistryKey &root, bool &changed) {
        if (!findKey(root, base.path))
            return ERROR_KEY_DELETED;
        RegistryKey *key = findKey(root, target);
        if (!key)
            return ERROR_FILE_NOT_FOUND;
        if (!key->subkeys.empty())
            return ERROR_ACCESS_DENIED;
        findKey(root, target.mid(0, target.size() - 1))->removeSubkey(target.last());
        changed = true;
        return ERROR_SUCCESS;
    });
}

LSTATUS RegDeleteValueA(HKEY hKey, const QString &valueName)
{
    std::lock_guard guard(registry().mutex);
    KeyRef ref;
    if (const LSTATUS status = resolve(hKey, &ref))
        return status;
    if (ref.hive == Hive::Machine || !(ref.access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    return modifyHive(ref.hive, [&](RegistryKey &root, bool &changed) {
        RegistryKey *key = findKey(root, ref.path);
        if (!key)
            return ERROR_KEY_DELETED;
        if (!key->removeValue(valueName))
            return ERROR_FILE_NOT_FOUND;
        changed = true;
        return ERROR_SUCCESS;
    });
}

LSTATUS RegCloseKey(HKEY hKey)
{
    if (hKey == HKEY_CURRENT_USER || hKey == HKEY_LOCAL_MACHINE)
        return ERROR_SUCCESS;
    std::lock_guard guard(registry().mutex);
    return registry().handles.erase(hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LSTATUS RegEnumKeyExA(HKEY hKey, quint32 index, QString *name)
{
    std::lock_guard guard(registry().mutex);
    KeyRef ref;
    if (const LSTATUS status = resolve(hKey, &ref))
        return status;
    if (!(ref.access & KEY_ENUMERATE_SUB_KEYS))
        return ERROR_ACCESS_DENIED;
    return readHive(ref.hive, [&](RegistryKey &root) {
        RegistryKey *key = findKey(root, ref.path);
        if (!key)
            return ERROR_KEY_DELETED;
        if (index >= key->subkeys.size())
            return ERROR_NO_MORE_ITEMS;
        if (name)
            *name = key->sortedSubkeys()[index]->name;
        return ERROR_SUCCESS;
    });
}

LSTATUS RegEnumValueA(HKEY hKey, quint32 index, QString *valueName, quint32 *type, QString *data,
                      quint32 *dataSize)
{
    std::lock_guard guard(registry().mutex);
    KeyRef ref;
    if (const LSTATUS status = resolve(hKey, &ref))
        return status;
    if (!(ref.access & KEY_QUERY_VALUE))
        return ERROR_ACCESS_DENIED;
    return readHive(ref.hive, [&](RegistryKey &root) {
        RegistryKey *key = findKey(root, ref.path);
        if (!key)
            return ERROR_KEY_DELETED;
        if (index >= key->values.size())
            return ERROR_NO_MORE_ITEMS;
        const RegistryValue &value = key->values[index];
        if (valueName)
            *valueName = value.name;
        describe(value, type, data, dataSize);
        return ERROR_SUCCESS;
    });
}

QString userHivePath()
{
    return locate(Hive::User).path;
}

QString machineHivePath()
{
    QString dirs = qEnvironmentVariable("XDG_CONFIG_DIRS");
    if (dirs.isEmpty())
        dirs = QStringLiteral("/etc/xdg");
    for (const QString &dir : dirs.split(u':', Qt::SkipEmptyParts)) {
        if (!QDir::isAbsolutePath(dir))
            continue;
        const QString path = dir + QStringLiteral("/varnoke/machine.reg");
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}

int openKeyCount()
{
    std::lock_guard guard(registry().mutex);
    return int(registry().handles.size());
}

} // namespace platform
