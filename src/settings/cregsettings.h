#pragma once

#include <QString>

// Named string settings of one application in the current user's registry, grouped in
// sections: HKEY_CURRENT_USER\Software\<Company>\<AppName>\<Section>, one value per key. The
// key "*" stands for the section's unnamed value. No operation raises; failures show only in
// the results, and every key opened is closed before an operation returns.
class CRegSettings
{
public:
    CRegSettings();

    // An empty text restores the default ("VB and VBA Program Settings", and the product name
    // "Varnoke"); any other text is stored without its leading and trailing blanks, so blanks
    // alone make the level an empty name (which the key path then skips).
    void setCompany(const QString &newVal);
    QString Company() const;
    void setAppName(const QString &newVal);
    QString AppName() const;

    // With a key: deletes that value of the section. With an empty key: deletes the section's
    // key, which fails while it has subkeys. True when the last registry call succeeded.
    bool DeleteSetting(const QString &section, const QString &key = QString()) const;
    // The stored text, or defaultValue when there is none. A value stored empty reads as
    // defaultValue too: its data size is 0.
    QString GetSetting(const QString &section, const QString &key,
                       const QString &defaultValue = QString()) const;
    // Stores the text as a string value, creating the keys as needed.
    bool SaveSetting(const QString &section, const QString &key, const QString &setting) const;

private:
    QString BuildKeyPath(const QString &section) const;

    QString m_sCompany;
    QString m_sAppName;
};
