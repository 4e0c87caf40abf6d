#pragma once

#include "platform/hive/registry.h"

#include <QCoreApplication>
#include <QString>

#include <optional>

// The main window's settings as the user hive holds them, read and written around the window,
// so that a test sees exactly what is stored: a value stored empty is not a missing one.
namespace stored {

inline QString settingsKey()
{
    return QStringLiteral("Software\\Varnoke Project\\Varnoke\\Settings");
}

inline QString positionKey()
{
    return QStringLiteral("Software\\VB and VBA Program Settings\\Varnoke\\frmRename");
}

// The names the program's version information gives it; a test executable has its own.
inline void nameTheProgram()
{
    QCoreApplication::setApplicationName(QStringLiteral("Varnoke"));
    QCoreApplication::setOrganizationName(QStringLiteral("Varnoke Project"));
}

inline bool put(const QString &name, const QString &value, const QString &key = settingsKey())
{
    using namespace platform;
    HKEY handle = 0;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, key, 0, KEY_ALL_ACCESS, &handle) != ERROR_SUCCESS)
        return false;
    const bool done = RegSetValueExA(handle, name, REG_SZ, value) == ERROR_SUCCESS;
    RegCloseKey(handle);
    return done;
}

// The stored text, or nothing when the value is not there.
inline std::optional<QString> value(const QString &name, const QString &key = settingsKey())
{
    using namespace platform;
    HKEY handle = 0;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return std::nullopt;
    QString data;
    const bool found = RegQueryValueExA(handle, name, nullptr, &data, nullptr) == ERROR_SUCCESS;
    RegCloseKey(handle);
    return found ? std::optional<QString>(data) : std::nullopt;
}

} // namespace stored
