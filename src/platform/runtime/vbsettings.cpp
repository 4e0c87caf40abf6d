#include "platform/runtime/vbsettings.h"

#include "platform/hive/registry.h"
#include "platform/runtime/vberror.h"

namespace platform {

namespace {

QString keyPath(const QString &appName, const QString &section = QString())
{
    QString path = QStringLiteral("Software\\") + programSettingsCompany() + u'\\' + appName;
    if (!section.isEmpty())
        path += u'\\' + section;
    return path;
}

[[noreturn]] void invalidCall()
{
    raiseError(5);
}

// Deletes a key and everything below it; the registry itself only deletes leaves.
LSTATUS deleteTree(HKEY parent, const QString &name)
{
    HKEY key = 0;
    LSTATUS status = RegOpenKeyExA(parent, name, 0, KEY_ALL_ACCESS, &key);
    if (status != ERROR_SUCCESS)
        return status;
    QString child;
    while (status == ERROR_SUCCESS && RegEnumKeyExA(key, 0, &child) == ERROR_SUCCESS)
        status = deleteTree(key, child);
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? RegDeleteKeyA(parent, name) : status;
}

} // namespace

QString programSettingsCompany()
{
    return QStringLiteral("VB and VBA Program Settings");
}

QString GetSetting(const QString &appName, const QString &section, const QString &key,
                   const QString &defaultValue)
{
    if (appName.isEmpty() || section.isEmpty() || key.isEmpty())
        return defaultValue;
    HKEY handle = 0;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath(appName, section), 0, KEY_QUERY_VALUE, &handle)
        != ERROR_SUCCESS)
        return defaultValue;
    quint32 type = REG_NONE;
    QString text;
    const LSTATUS status = RegQueryValueExA(handle, key, &type, &text, nullptr);
    RegCloseKey(handle);
    return status == ERROR_SUCCESS && type == REG_SZ ? text : defaultValue;
}

void SaveSetting(const QString &appName, const QString &section, const QString &key,
                 const QString &setting)
{
    if (appName.isEmpty() || section.isEmpty() || key.isEmpty())
        invalidCall();
    HKEY handle = 0;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, keyPath(appName, section), 0, KEY_ALL_ACCESS, &handle)
        != ERROR_SUCCESS)
        invalidCall();
    const LSTATUS status = RegSetValueExA(handle, key, REG_SZ, setting);
    RegCloseKey(handle);
    if (status != ERROR_SUCCESS)
        invalidCall();
}

void DeleteSetting(const QString &appName, const QString &section, const QString &key)
{
    if (appName.isEmpty() || (section.isEmpty() && !key.isEmpty()))
        invalidCall();
    LSTATUS status;
    if (section.isEmpty()) {
        status = deleteTree(HKEY_CURRENT_USER, keyPath(appName));
    } else if (key.isEmpty()) {
        status = deleteTree(HKEY_CURRENT_USER, keyPath(appName, section));
    } else {
        HKEY handle = 0;
        status = RegOpenKeyExA(HKEY_CURRENT_USER, keyPath(appName, section), 0, KEY_ALL_ACCESS,
                               &handle);
        if (status == ERROR_SUCCESS) {
            status = RegDeleteValueA(handle, key);
            RegCloseKey(handle);
        }
    }
    if (status != ERROR_SUCCESS)
        invalidCall();
}

QList<std::pair<QString, QString>> GetAllSettings(const QString &appName, const QString &section)
{
    QList<std::pair<QString, QString>> settings;
    if (appName.isEmpty() || section.isEmpty())
        return settings;
    HKEY handle = 0;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath(appName, section), 0, KEY_QUERY_VALUE, &handle)
        != ERROR_SUCCESS)
        return settings;
    QString name;
    quint32 type = REG_NONE;
    QString text;
    for (quint32 index = 0;
         RegEnumValueA(handle, index, &name, &type, &text, nullptr) == ERROR_SUCCESS; ++index) {
        if (type == REG_SZ && !name.isEmpty())
            settings.append({name, text});
    }
    RegCloseKey(handle);
    return settings;
}

} // namespace platform
