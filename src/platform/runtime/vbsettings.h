#pragma once

#include <QList>
#include <QString>

#include <utility>

// The runtime's per-application settings: string values kept in the registry under
// HKEY_CURRENT_USER\Software\VB and VBA Program Settings\<appName>\<section>, one value per key.
namespace platform {

// The company level of the key path: "VB and VBA Program Settings".
QString programSettingsCompany();

// The stored text, or defaultValue when the application, the section or the key is missing
// (or holds no text). Never raises.
QString GetSetting(const QString &appName, const QString &section, const QString &key,
                   const QString &defaultValue = QString());

// Stores the text, creating the keys as needed. Raises error 5 when a name is empty or the
// value cannot be stored.
void SaveSetting(const QString &appName, const QString &section, const QString &key,
                 const QString &setting);

// With a key: deletes that value. Without a key: the whole section. Without a section: the
// whole application, sections and all. Raises error 5 when a name given is missing or the
// deletion fails.
void DeleteSetting(const QString &appName, const QString &section = QString(),
                   const QString &key = QString());

// Every key of the section and its text, in the order they were created; empty when the
// section is missing.
QList<std::pair<QString, QString>> GetAllSettings(const QString &appName, const QString &section);

} // namespace platform
