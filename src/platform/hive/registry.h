#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The registry: keys of values, kept in two hive files of the registry's text export format.
//
// HKEY_CURRENT_USER lives in $XDG_CONFIG_HOME/varnoke/user.reg (~/.config/varnoke/user.reg by
// default, mode 0600). HKEY_LOCAL_MACHINE is read from varnoke/machine.reg in the first folder of
// $XDG_CONFIG_DIRS (default /etc/xdg) that has one, and is never written.
//
// The file:
//
//     Windows Registry Editor Version 5.00
//
//     [HKEY_CURRENT_USER\Software\Varnoke Project\Varnoke\Settings]
//     "CurrentDir"="/home/me/Pictures"
//     @="the unnamed value"
//     "Count"=dword:0000000f
//     "Blob"=hex:01,02,ff
//
// UTF-8; "\\" and "\"" are the only escapes in quoted text; a text holding a line break or a NUL
// is written as hex(1): (UTF-16LE with its terminator); other types as hex(n):. Blank lines and
// lines starting with ";" are ignored; long hex data may continue on the next line after a "\".
// Key and value names compare case-insensitively (platform::foldName) and keep their spelling.
// Two other forms are read as well, and written back in the one above at the next change: the
// file in UTF-16LE behind a byte-order mark, and the older export whose first line is
// "REGEDIT4" and whose texts are 8-bit (UTF-8 where the file is valid UTF-8, else the Western
// code page, windows-1252). A key lies at most 512 levels below its root: a file nested deeper
// is damaged, and a deeper key cannot be created (ERROR_BAD_PATHNAME).
//
// Every change is made under an advisory lock (flock on "user.reg.lock"): the file is read
// again, changed, and replaced whole and atomically (temporary file, fsync, rename), so two
// running copies of the program never lose each other's values. The temporary file has no name
// while it is written where the file system allows (O_TMPFILE), and is named
// "user.reg.tmp.<pid>.<6 letters or digits>" just before the rename; the first use of the hive
// in a process removes, under the lock, such files whose process has ended, and those named
// "user.reg.tmp.<6 letters or digits>" without a pid by earlier versions. A file that cannot be
// parsed is renamed to "user.reg.damaged" (or "user.reg.N.damaged" when that exists) and the
// store starts empty; when it cannot be set aside it is left alone and every change fails
// (ERROR_REGISTRY_CORRUPT), so it is never overwritten. A damaged machine hive reads as empty.
//
// The functions keep their usual names and results; strings go in and out as QString. Handles
// stay valid until closed; a handle names a key by its path, so an operation through a handle
// whose key has since been deleted fails with ERROR_KEY_DELETED.
namespace platform {

using HKEY = qint32;
using LSTATUS = qint32;

constexpr HKEY HKEY_CURRENT_USER = HKEY(0x80000001u);
constexpr HKEY HKEY_LOCAL_MACHINE = HKEY(0x80000002u);

constexpr LSTATUS ERROR_SUCCESS = 0;
constexpr LSTATUS ERROR_FILE_NOT_FOUND = 2;
constexpr LSTATUS ERROR_ACCESS_DENIED = 5;
constexpr LSTATUS ERROR_INVALID_HANDLE = 6;
constexpr LSTATUS ERROR_INVALID_PARAMETER = 87;
constexpr LSTATUS ERROR_BAD_PATHNAME = 161;
constexpr LSTATUS ERROR_NO_MORE_ITEMS = 259;
constexpr LSTATUS ERROR_CANTREAD = 1012;
constexpr LSTATUS ERROR_CANTWRITE = 1013;
constexpr LSTATUS ERROR_REGISTRY_CORRUPT = 1015;
constexpr LSTATUS ERROR_KEY_DELETED = 1018;

constexpr quint32 REG_NONE = 0;
constexpr quint32 REG_SZ = 1;
constexpr quint32 REG_EXPAND_SZ = 2;
constexpr quint32 REG_BINARY = 3;
constexpr quint32 REG_DWORD = 4;
constexpr quint32 REG_MULTI_SZ = 7;
constexpr quint32 REG_QWORD = 11;

constexpr quint32 KEY_QUERY_VALUE = 0x0001;
constexpr quint32 KEY_SET_VALUE = 0x0002;
constexpr quint32 KEY_CREATE_SUB_KEY = 0x0004;
constexpr quint32 KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr quint32 KEY_NOTIFY = 0x0010;
constexpr quint32 KEY_CREATE_LINK = 0x0020;
constexpr quint32 KEY_READ = 0x20019;
constexpr quint32 KEY_WRITE = 0x20006;
constexpr quint32 KEY_ALL_ACCESS = 0xF003F;

constexpr quint32 REG_OPTION_NON_VOLATILE = 0;
constexpr quint32 REG_CREATED_NEW_KEY = 1;
constexpr quint32 REG_OPENED_EXISTING_KEY = 2;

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

// Where the hives are, from the environment as it is now: the user hive's path (which need
// not exist yet), and the machine hive found (empty when none).
QString userHivePath();
QString machineHivePath();

// The number of handles opened and not yet closed in this process.
int openKeyCount();

} // namespace platform
