#include "platform/registry.h"

#include "platform/casefold.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <memory>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QString headerLine()
{
    return QStringLiteral("Windows Registry Editor Version 5.00");
}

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

struct RegistryKey
{
    QString name;
    std::vector<RegistryValue> values; // in order of creation
    std::vector<RegistryKey> subkeys; // in order of folded name

    RegistryValue *findValue(const QString &valueName)
    {
        const auto it = std::find_if(values.begin(), values.end(), [&](const RegistryValue &v) {
            return namesEqualFolded(v.name, valueName);
        });
        return it == values.end() ? nullptr : &*it;
    }

    std::vector<RegistryKey>::iterator subkeyPosition(const QString &folded)
    {
        return std::lower_bound(
            subkeys.begin(), subkeys.end(), folded,
            [](const RegistryKey &k, const QString &f) { return foldName(k.name) < f; });
    }

    RegistryKey *findSubkey(const QString &keyName)
    {
        const QString folded = foldName(keyName);
        const auto it = subkeyPosition(folded);
        return (it != subkeys.end() && foldName(it->name) == folded) ? &*it : nullptr;
    }

    RegistryKey &subkey(const QString &keyName, bool *created)
    {
        const QString folded = foldName(keyName);
        auto it = subkeyPosition(folded);
        if (it != subkeys.end() && foldName(it->name) == folded)
            return *it;
        if (created)
            *created = true;
        RegistryKey key;
        key.name = keyName;
        return *subkeys.insert(it, std::move(key));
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

// The value part of a value line, after "=". Hex data may go on over the next lines after a
// trailing "\", so the reader may consume further lines.
bool readData(const QString &rest, const QStringList &lines, qsizetype &lineIndex,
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
        bool ok = false;
        value->text = textFromUtf16Le(bytes, &ok);
        value->bytes.clear();
        return ok;
    }
    value->text.clear();
    value->bytes = bytes;
    return true;
}

std::optional<RegistryKey> parseHive(const QByteArray &bytes, const QString &rootName)
{
    RegistryKey root;
    if (bytes.isEmpty())
        return root;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    if (decoder.hasError() || text.contains(QChar(u'\0')))
        return std::nullopt;
    const QStringList lines = text.split(u'\n');
    if (lines.first().trimmed() != headerLine())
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
        if (!readData(line.mid(skipBlanks(line, pos + 1)), lines, i, &value))
            return std::nullopt;
        if (RegistryValue *existing = current->findValue(value.name))
            *existing = std::move(value);
        else
            current->values.push_back(std::move(value));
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

void writeKey(const RegistryKey &key, const QString &path, bool isRoot, QString &out)
{
    if (!isRoot || !key.values.empty()) {
        out += u'[' + path + QStringLiteral("]\n");
        for (const RegistryValue &value : key.values)
            out += valueLine(value) + u'\n';
        out += u'\n';
    }
    for (const RegistryKey &subkey : key.subkeys)
        writeKey(subkey, path + u'\\' + subkey.name, false, out);
}

QByteArray serializeHive(const RegistryKey &root, const QString &rootName)
{
    QString out = headerLine() + QStringLiteral("\n\n");
    writeKey(root, rootName, true, out);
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

// Replaces the file whole: a reader sees the old content or the new, never a mixture, and a
// crash leaves one of the two.
bool replaceFile(const QString &path, const QByteArray &data)
{
    const QByteArray target = QFile::encodeName(path);
    QByteArray temporary = target + ".tmp.XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = writeAll(fd, data) && ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temporary.constData(), target.constData()) == 0;
    if (!ok) {
        ::unlink(temporary.constData());
        return false;
    }
    syncFolder(QFile::encodeName(QFileInfo(path).absolutePath()));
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
            key->values.push_back(value);
            key->values.back().name = valueName;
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
        RegistryKey *parent = findKey(root, target.mid(0, target.size() - 1));
        const QString folded = foldName(target.last());
        parent->subkeys.erase(parent->subkeyPosition(folded));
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
        const auto it
            = std::find_if(key->values.begin(), key->values.end(), [&](const RegistryValue &v) {
                  return namesEqualFolded(v.name, valueName);
              });
        if (it == key->values.end())
            return ERROR_FILE_NOT_FOUND;
        key->values.erase(it);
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
            *name = key->subkeys[index].name;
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
