#include "platform/hive/keytree.h"

namespace platform::hive {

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

bool hasLineBreakOrNul(const QString &text)
{
    return text.contains(u'\n') || text.contains(u'\r') || text.contains(QChar(u'\0'));
}

bool isValidName(const QString &name)
{
    return !hasLineBreakOrNul(name) && QStringView(name).isValidUtf16();
}

} // namespace platform::hive
