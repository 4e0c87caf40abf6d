#pragma once

#include "platform/hive/hivelocation.h"
#include "platform/hive/regtypes.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <thread>

// The registry: keys of values, kept in two hive files of the registry's text export format
// (hiveformat.h), written as hivefile.h tells.
//
// HKEY_CURRENT_USER lives in $XDG_CONFIG_HOME/varnoke/user.reg (~/.config/varnoke/user.reg by
// default, mode 0600). HKEY_LOCAL_MACHINE is read from varnoke/machine.reg in the first folder of
// $XDG_CONFIG_DIRS (default /etc/xdg) that has one, and is never written. Those folders are
// the registry's HiveLocation, given once at start-up (setHiveLocation) or else read from the
// environment at the first use.
//
// Key and value names compare case-insensitively (platform::foldName) and keep their spelling.
// A key lies at most 512 levels below its root: a file nested deeper is damaged, and a deeper
// key cannot be created (ERROR_BAD_PATHNAME). Every change is written whole and atomically under
// an advisory lock, so two running copies of the program never lose each other's values. A file
// that cannot be parsed is set aside as "user.reg.damaged" and the store starts empty; when it
// cannot be set aside it is left alone and every change fails (ERROR_REGISTRY_CORRUPT), so it is
// never overwritten. A damaged machine hive reads as empty.
//
// The functions keep their usual names and results; strings go in and out as QString. Handles
// stay valid until closed; a handle names a key by its path, so an operation through a handle
// whose key has since been deleted fails with ERROR_KEY_DELETED.
namespace platform {

// Key paths are relative to hKey, their names separated by "\"; empty names between separators
// are skipped, a leading "\" is ERROR_BAD_PATHNAME, and a name holding a line break or a NUL is
// ERROR_INVALID_PARAMETER. An empty path names hKey itself. The access rights of a handle are
// those asked for when it was opened; the two root handles have all of them. options is kept
// for the callers' sake; every key is non-volatile.
LSTATUS RegOpenKeyExA(HKEY hKey, const QString &subKey, quint32 options, quint32 samDesired,
                      HKEY *phkResult);
// Opens the key, creating it and any missing key above it. Under HKEY_LOCAL_MACHINE:
// ERROR_ACCESS_DENIED. disposition receives REG_CREATED_NEW_KEY or REG_OPENED_EXISTING_KEY.
LSTATUS RegCreateKeyExA(HKEY hKey, const QString &subKey, quint32 options, quint32 samDesired,
                        HKEY *phkResult, quint32 *disposition = nullptr);

// An empty value name is the key's unnamed value. data receives a REG_SZ's text, and for any
// other type the data bytes one character each (Latin-1), as a byte buffer would hold them.
// dataSize receives the size in the units the callers count: a text of n > 0 characters has
// size n + 1 (its terminator), an empty text size 0; other types their number of bytes.
// Any out-parameter may be null.
LSTATUS RegQueryValueExA(HKEY hKey, const QString &valueName, quint32 *type, QString *data,
                         quint32 *dataSize);
// For REG_SZ, data is the text; for other types each character is one byte and must be below
// 256 (else ERROR_INVALID_PARAMETER). Writing the value it already holds leaves the file alone.
LSTATUS RegSetValueExA(HKEY hKey, const QString &valueName, quint32 type, const QString &data);
// The same with the data as bytes; a REG_SZ's bytes are UTF-8 text.
LSTATUS RegSetValueExA(HKEY hKey, const QString &valueName, quint32 type, const QByteArray &data);

// Deletes the key subKey of hKey (an empty subKey: hKey's own key). A key that still has
// subkeys is not deleted: ERROR_ACCESS_DENIED, as for the two roots themselves.
LSTATUS RegDeleteKeyA(HKEY hKey, const QString &subKey);
LSTATUS RegDeleteValueA(HKEY hKey, const QString &valueName);
LSTATUS RegCloseKey(HKEY hKey);

// Enumeration: subkeys in case-insensitive name order, values in the order they were created.
// ERROR_NO_MORE_ITEMS past the end.
LSTATUS RegEnumKeyExA(HKEY hKey, quint32 index, QString *name);
LSTATUS RegEnumValueA(HKEY hKey, quint32 index, QString *valueName, quint32 *type, QString *data,
                      quint32 *dataSize);

// Groups the changes made while it lives (on any thread, through any handle) into one write
// of the user hive: the hive is locked and read when the first change comes, changed in memory,
// and written whole and atomically once, when the outermost group ends. Reads in the meantime
// see the changes. Saving many values at once (the window's settings at shut-down) then costs
// one file replacement instead of one each. Groups nest.
class RegistryBatch
{
public:
    RegistryBatch();
    ~RegistryBatch();
    RegistryBatch(const RegistryBatch &) = delete;
    RegistryBatch &operator=(const RegistryBatch &) = delete;
};

// Reads the user hive on a thread of its own while the caller goes on, so that the first setting
// asked for finds it read: a program that starts its toolkit meanwhile does not wait for a large
// settings file. A read that comes first waits for it, or reads the file itself; either way the
// file's stamp is checked at every read as always. The object waits for the reading when it goes.
class HivePreload
{
public:
    HivePreload();
    ~HivePreload();
    HivePreload(const HivePreload &) = delete;
    HivePreload &operator=(const HivePreload &) = delete;

private:
    std::thread m_thread;
};

// Where the hives are from now on, for every handle. Until it is given, the location is read from
// the environment at the first use.
void setHiveLocation(const HiveLocation &location);
HiveLocation hiveLocation();

// The user hive's path (which need not exist yet), and the machine hive found now (empty when
// none), where the location says.
QString userHivePath();
QString machineHivePath();

// The number of handles opened and not yet closed in this process.
int openKeyCount();

} // namespace platform
