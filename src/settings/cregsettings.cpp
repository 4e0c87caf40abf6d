#include "settings/cregsettings.h"

#include "platform/hive/registry.h"
#include "platform/runtime/conversions.h"
#include "platform/runtime/vbsettings.h"

using namespace platform;

namespace {

// The product name of the program's version information.
QString productName()
{
    return QStringLiteral("Varnoke");
}

QString valueName(const QString &key)
{
    return key == QStringLiteral("*") ? QString() : key;
}

} // namespace

CRegSettings::CRegSettings()
    : m_sCompany(programSettingsCompany())
    , m_sAppName(productName())
{ }

void CRegSettings::setCompany(const QString &newVal)
{
    m_sCompany = newVal.isEmpty() ? programSettingsCompany() : Trim(newVal);
}

QString CRegSettings::Company() const
{
    return m_sCompany;
}

void CRegSettings::setAppName(const QString &newVal)
{
    m_sAppName = newVal.isEmpty() ? productName() : Trim(newVal);
}

QString CRegSettings::AppName() const
{
    return m_sAppName;
}

QString CRegSettings::BuildKeyPath(const QString &section) const
{
    QString path = QStringLiteral("Software\\") + m_sCompany + u'\\' + m_sAppName;
    if (!section.isEmpty())
        path += u'\\' + section;
    return path;
}

bool CRegSettings::DeleteSetting(const QString &section, const QString &key) const
{
    HKEY handle = 0;
    LSTATUS status;
    if (!key.isEmpty()) {
        status
            = RegOpenKeyExA(HKEY_CURRENT_USER, BuildKeyPath(section), 0, KEY_ALL_ACCESS, &handle);
        if (status == ERROR_SUCCESS) {
            status = RegDeleteValueA(handle, valueName(key));
            RegCloseKey(handle);
        }
    } else {
        status
            = RegOpenKeyExA(HKEY_CURRENT_USER, BuildKeyPath(QString()), 0, KEY_ALL_ACCESS, &handle);
        if (status == ERROR_SUCCESS) {
            status = RegDeleteKeyA(handle, section);
            RegCloseKey(handle);
        }
    }
    return status == ERROR_SUCCESS;
}

QString CRegSettings::GetSetting(const QString &section, const QString &key,
                                 const QString &defaultValue) const
{
    HKEY handle = 0;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, BuildKeyPath(section), 0, KEY_ALL_ACCESS, &handle)
        != ERROR_SUCCESS)
        return defaultValue;
    const QString name = valueName(key);
    QString result = defaultValue;
    quint32 size = 0;
    if (RegQueryValueExA(handle, name, nullptr, nullptr, &size) == ERROR_SUCCESS && size > 0) {
        // The reported size counts the terminator; whatever the type, the data is taken as text.
        QString data;
        quint32 secondSize = 0;
        if (RegQueryValueExA(handle, name, nullptr, &data, &secondSize) == ERROR_SUCCESS
            && secondSize <= size)
            result = data.left(size - 1);
    }
    RegCloseKey(handle);
    return result;
}

bool CRegSettings::SaveSetting(const QString &section, const QString &key,
                               const QString &setting) const
{
    HKEY handle = 0;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, BuildKeyPath(section), REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, &handle)
        != ERROR_SUCCESS)
        return false;
    const LSTATUS status = RegSetValueExA(handle, valueName(key), REG_SZ, setting);
    RegCloseKey(handle);
    return status == ERROR_SUCCESS;
}
