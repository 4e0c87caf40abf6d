#include "platform/hive/registry.h"

#include "platform/hive/hivefile.h"
#include "platform/hive/hiveformat.h"
#include "platform/hive/keytree.h"

#include <QStringList>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace platform {

using namespace hive;

namespace {

struct KeyRef
{
    Hive hive = Hive::User;
    QStringList path;
    quint32 access = KEY_ALL_ACCESS;
};

// A hive's tree as its file held it when read, or as this process last wrote it; it stands for
// the file while the file keeps the stamp recorded in it (loaded.stamp).
struct KeptHive
{
    QString path;
    LoadedHive loaded;
};

struct Registry
{
    std::recursive_mutex mutex;
    std::map<HKEY, KeyRef> handles;
    HKEY nextHandle = 1;
    std::optional<HiveLocation> location; // as given, else read from the environment once
    KeptHive kept[2]; // the user hive's, the machine hive's
};

Registry &registry()
{
    static Registry instance;
    return instance;
}

// Under the registry's mutex.
KeptHive &keptFor(Hive hive)
{
    return registry().kept[hive == Hive::User ? 0 : 1];
}

// Under the registry's mutex: the hive as its file holds it now. Reading the settings at
// start-up asks for it over a hundred times, so the tree is kept while the file keeps its stamp,
// which one stat tells; a file changed since (by another copy of the program, or by hand) is
// read again, and one that is missing, unreadable or damaged is met as loadHive meets it.
LoadedHive &currentHive(const HiveFile &location, bool locked)
{
    KeptHive &kept = keptFor(location.hive);
    if (!location.path.isEmpty() && kept.path == location.path && kept.loaded.stamp.known
        && stampOf(location.path).sameAs(kept.loaded.stamp))
        return kept.loaded;
    kept.path = location.path;
    kept.loaded = loadHive(location, locked);
    return kept.loaded;
}

// Under the registry's mutex.
const HiveLocation &currentLocation()
{
    Registry &r = registry();
    if (!r.location)
        r.location = HiveLocation::fromEnvironment();
    return *r.location;
}

HiveFile locate(Hive hive)
{
    return hiveFile(hive, currentLocation());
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
    HiveFile location;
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
        if (batch.location.path.isEmpty() || !ensureFolder(batch.location.path).ok()) {
            batch.status = ERROR_CANTWRITE;
        } else {
            batch.lock = std::make_unique<HiveLock>(batch.location.path);
            if (!batch.lock->isLocked()) {
                batch.status = ERROR_CANTWRITE;
            } else {
                LoadedHive &loaded = currentHive(batch.location, true);
                if (loaded.status != ERROR_SUCCESS) {
                    batch.status = loaded.status;
                } else if (loaded.damagedInPlace) {
                    batch.status = ERROR_REGISTRY_CORRUPT;
                } else {
                    // The batch holds the tree until it ends, and gives it back then.
                    batch.loaded = std::move(loaded);
                    loaded = LoadedHive();
                }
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
    LoadedHive &loaded = currentHive(locate(hive), false);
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
    const HiveFile location = locate(hive);
    if (location.path.isEmpty() || !ensureFolder(location.path).ok())
        return ERROR_CANTWRITE;
    HiveLock lock(location.path);
    if (!lock.isLocked())
        return ERROR_CANTWRITE;
    LoadedHive &loaded = currentHive(location, true);
    if (loaded.status != ERROR_SUCCESS)
        return loaded.status;
    if (loaded.damagedInPlace)
        return ERROR_REGISTRY_CORRUPT;
    bool changed = false;
    const LSTATUS status = change(loaded.root, changed);
    // A change that failed may have touched the tree on its way: the file is read again then.
    if (status != ERROR_SUCCESS)
        loaded.stamp = FileStamp();
    if (status != ERROR_SUCCESS || !changed)
        return status;
    // The kept tree now holds the change: it stands for the new file when that took the name,
    // and for nothing (the file is read again) when the write failed or cannot be told.
    return replaceFile(location.path, serializeHive(loaded.root, location.rootName), &loaded.stamp)
               .ok()
        ? ERROR_SUCCESS
        : ERROR_CANTWRITE;
}

// Runs read(key) on the key that the handle names, as the hive holds it now; the handle must
// allow `access`.
// The key that a handle names, where the handle allows `access`; a change is never made to
// the machine hive.
LSTATUS keyFor(HKEY hKey, quint32 access, bool change, KeyRef *ref)
{
    if (const LSTATUS status = resolve(hKey, ref))
        return status;
    if ((change && ref->hive == Hive::Machine) || !(ref->access & access))
        return ERROR_ACCESS_DENIED;
    return ERROR_SUCCESS;
}

template<typename Read>
LSTATUS readKey(HKEY hKey, quint32 access, Read &&read)
{
    std::lock_guard guard(registry().mutex);
    KeyRef ref;
    if (const LSTATUS status = keyFor(hKey, access, false, &ref))
        return status;
    return readHive(ref.hive, [&](RegistryKey &root) {
        RegistryKey *key = findKey(root, ref.path);
        return key ? read(*key) : ERROR_KEY_DELETED;
    });
}

// Runs change(key, changed) on the key that the handle names, as modifyHive runs a change; the
// handle must allow `access`, and the machine hive is never changed.
template<typename Change>
LSTATUS changeKey(HKEY hKey, quint32 access, Change &&change)
{
    std::lock_guard guard(registry().mutex);
    KeyRef ref;
    if (const LSTATUS status = keyFor(hKey, access, true, &ref))
        return status;
    return modifyHive(ref.hive, [&](RegistryKey &root, bool &changed) {
        RegistryKey *key = findKey(root, ref.path);
        return key ? change(*key, changed) : ERROR_KEY_DELETED;
    });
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
    if (batch.loaded && batch.changed) {
        const FileResult written = replaceFile(
            batch.location.path, serializeHive(batch.loaded->root, batch.location.rootName),
            &batch.loaded->stamp);
        if (!written)
            qWarning("The settings could not be written to %s: %s.",
                     qUtf8Printable(batch.location.path), qUtf8Printable(written.message()));
    }
    if (batch.loaded) {
        // Unchanged, the tree is still the file it was read from; changed, the file written.
        KeptHive &kept = keptFor(Hive::User);
        kept.path = batch.location.path;
        kept.loaded = std::move(*batch.loaded);
    }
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
    return changeKey(hKey, KEY_SET_VALUE, [&](RegistryKey &key, bool &changed) {
        if (!isValidName(valueName))
            return ERROR_INVALID_PARAMETER;
        if (RegistryValue *existing = key.findValue(valueName)) {
            if (existing->sameData(value))
                return ERROR_SUCCESS;
            // The value keeps the spelling it was created with.
            const QString spelling = existing->name;
            *existing = value;
            existing->name = spelling;
        } else {
            RegistryValue added = value;
            added.name = valueName;
            key.addValue(std::move(added));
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
    return readKey(hKey, KEY_QUERY_VALUE, [&](RegistryKey &key) {
        const RegistryValue *value = key.findValue(valueName);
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
    return changeKey(hKey, KEY_SET_VALUE, [&](RegistryKey &key, bool &changed) {
        if (!key.removeValue(valueName))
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
    return readKey(hKey, KEY_ENUMERATE_SUB_KEYS, [&](RegistryKey &key) {
        if (index >= key.subkeys.size())
            return ERROR_NO_MORE_ITEMS;
        if (name)
            *name = key.sortedSubkeys()[index]->name;
        return ERROR_SUCCESS;
    });
}

LSTATUS RegEnumValueA(HKEY hKey, quint32 index, QString *valueName, quint32 *type, QString *data,
                      quint32 *dataSize)
{
    return readKey(hKey, KEY_QUERY_VALUE, [&](RegistryKey &key) {
        if (index >= key.values.size())
            return ERROR_NO_MORE_ITEMS;
        const RegistryValue &value = key.values[index];
        if (valueName)
            *valueName = value.name;
        describe(value, type, data, dataSize);
        return ERROR_SUCCESS;
    });
}

HivePreload::HivePreload()
    : m_thread([] {
        try {
            Registry &r = registry();
            const std::lock_guard guard(r.mutex);
            currentHive(locate(Hive::User), false);
        } catch (...) {
            // Not read now, it is read at the first use, and fails there as it fails.
        }
    })
{ }

HivePreload::~HivePreload()
{
    if (m_thread.joinable())
        m_thread.join();
}

void setHiveLocation(const HiveLocation &where)
{
    std::lock_guard guard(registry().mutex);
    registry().location = where;
    for (KeptHive &kept : registry().kept)
        kept = KeptHive();
}

HiveLocation hiveLocation()
{
    std::lock_guard guard(registry().mutex);
    return currentLocation();
}

QString userHivePath()
{
    return hiveLocation().userHive;
}

QString machineHivePath()
{
    return hiveLocation().machineHive();
}

int openKeyCount()
{
    std::lock_guard guard(registry().mutex);
    return int(registry().handles.size());
}

} // namespace platform
