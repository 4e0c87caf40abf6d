#pragma once

#include "platform/files/casefold.h"
#include "platform/hive/regtypes.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <vector>

// The key tree a hive holds: keys of named values and subkeys, names compared case-insensitively
// (platform::foldName) and kept in their spelling.
namespace platform::hive {

// Deeper than any real hive; a file nested further is taken for damaged, and no key is made
// below it.
constexpr qsizetype maximumDepth = 512;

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

// In a key of more than a few values or subkeys, names are looked up through a hash of their
// folded spelling, so a key of n values or n subkeys loads in O(n). Values keep the order they were
// created in; subkeys are kept in no order and sorted by folded name where the order shows
// (enumeration, the file).
//
// A tree may be as deep as a hive allows, so nothing that walks it recurses: the writer keeps a
// stack of its own, and the destructor takes the levels below it apart one by one (the default
// one would recurse once per level through the vectors of subkeys).
struct RegistryKey
{
    QString name;
    QString folded;
    std::vector<RegistryValue> values; // in order of creation
    std::vector<RegistryKey> subkeys; // unordered; see sortedSubkeys()
    QHash<QString, qsizetype> valueIndex; // folded name -> position in values, or empty
    QHash<QString, qsizetype> subkeyIndex; // folded name -> position in subkeys, or empty

    RegistryKey() = default;
    RegistryKey(const QString &keyName, const QString &foldedName)
        : name(keyName)
        , folded(foldedName)
    { }
    RegistryKey(RegistryKey &&) noexcept = default;
    RegistryKey &operator=(RegistryKey &&) noexcept = default;
    RegistryKey(const RegistryKey &) = delete;
    RegistryKey &operator=(const RegistryKey &) = delete;

    ~RegistryKey()
    {
        std::vector<RegistryKey> pending;
        pending.swap(subkeys);
        while (!pending.empty()) {
            RegistryKey key = std::move(pending.back());
            pending.pop_back();
            for (RegistryKey &child : key.subkeys)
                pending.push_back(std::move(child));
            key.subkeys.clear(); // only husks now, with nothing below them
        }
    }

    // Small keys, the usual ones, are searched in place; a key grows its indexes when it passes
    // this many values or subkeys.
    static constexpr size_t indexedFrom = 16;

    qsizetype valuePosition(const QString &valueName) const
    {
        if (valueIndex.isEmpty()) {
            for (size_t i = 0; i < values.size(); ++i) {
                if (namesEqualFolded(values[i].name, valueName))
                    return qsizetype(i);
            }
            return -1;
        }
        return valueIndex.value(foldName(valueName), -1);
    }

    RegistryValue *findValue(const QString &valueName)
    {
        const qsizetype position = valuePosition(valueName);
        return position < 0 ? nullptr : &values[size_t(position)];
    }

    void addValue(RegistryValue value)
    {
        values.push_back(std::move(value));
        if (!valueIndex.isEmpty()) {
            valueIndex.insert(foldName(values.back().name), qsizetype(values.size() - 1));
        } else if (values.size() > indexedFrom) {
            for (size_t i = 0; i < values.size(); ++i)
                valueIndex.insert(foldName(values[i].name), qsizetype(i));
        }
    }

    // The value under its name: it replaces the value of that name in any letter case, else it
    // is added. The name is folded once, where a look-up and an addition folded it twice.
    void putValue(RegistryValue value)
    {
        if (valueIndex.isEmpty()) {
            if (RegistryValue *existing = findValue(value.name))
                *existing = std::move(value);
            else
                addValue(std::move(value));
            return;
        }
        QString folded = foldName(value.name);
        if (const auto found = valueIndex.constFind(folded); found != valueIndex.cend()) {
            values[size_t(*found)] = std::move(value);
            return;
        }
        values.push_back(std::move(value));
        valueIndex.insert(folded, qsizetype(values.size() - 1));
    }

    bool removeValue(const QString &valueName)
    {
        const qsizetype position = valuePosition(valueName);
        if (position < 0)
            return false;
        if (!valueIndex.isEmpty()) {
            valueIndex.remove(foldName(values[size_t(position)].name));
            for (size_t i = size_t(position) + 1; i < values.size(); ++i)
                valueIndex[foldName(values[i].name)] = qsizetype(i - 1);
        }
        values.erase(values.begin() + position);
        return true;
    }

    qsizetype subkeyPosition(const QString &foldedName) const
    {
        if (subkeyIndex.isEmpty()) {
            for (size_t i = 0; i < subkeys.size(); ++i) {
                if (subkeys[i].folded == foldedName)
                    return qsizetype(i);
            }
            return -1;
        }
        return subkeyIndex.value(foldedName, -1);
    }

    RegistryKey *findSubkey(const QString &keyName)
    {
        const qsizetype position = subkeyPosition(foldName(keyName));
        return position < 0 ? nullptr : &subkeys[size_t(position)];
    }

    // The subkey of that name, made when there is none. The reference lasts until the next
    // subkey is added to this key.
    RegistryKey &subkey(const QString &keyName, bool *created)
    {
        QString foldedName = foldName(keyName);
        const qsizetype position = subkeyPosition(foldedName);
        if (position >= 0)
            return subkeys[size_t(position)];
        if (created)
            *created = true;
        subkeys.emplace_back(keyName, std::move(foldedName));
        if (!subkeyIndex.isEmpty()) {
            subkeyIndex.insert(subkeys.back().folded, qsizetype(subkeys.size() - 1));
        } else if (subkeys.size() > indexedFrom) {
            for (size_t i = 0; i < subkeys.size(); ++i)
                subkeyIndex.insert(subkeys[i].folded, qsizetype(i));
        }
        return subkeys.back();
    }

    void removeSubkey(const QString &keyName)
    {
        const qsizetype found = subkeyPosition(foldName(keyName));
        if (found < 0)
            return;
        const size_t position = size_t(found);
        subkeyIndex.remove(subkeys[position].folded);
        if (position + 1 != subkeys.size()) {
            subkeys[position] = std::move(subkeys.back());
            if (!subkeyIndex.isEmpty())
                subkeyIndex[subkeys[position].folded] = qsizetype(position);
        }
        subkeys.pop_back();
    }

    std::vector<const RegistryKey *> sortedSubkeys() const
    {
        std::vector<const RegistryKey *> sorted;
        sorted.reserve(subkeys.size());
        for (const RegistryKey &key : subkeys)
            sorted.push_back(&key);
        std::sort(sorted.begin(), sorted.end(),
                  [](const RegistryKey *a, const RegistryKey *b) { return a->folded < b->folded; });
        return sorted;
    }
};

// The key at path below root, or null.
RegistryKey *findKey(RegistryKey &root, const QStringList &path);
// The key at path below root, made with every missing key above it; created is set when a key
// was made.
RegistryKey &makeKey(RegistryKey &root, const QStringList &path, bool *created);
// The names as the tree spells them, for a path known to exist.
QStringList storedSpelling(RegistryKey &root, const QStringList &path);

// Names and texts that the line-based file cannot carry as they stand.
bool hasLineBreakOrNul(const QString &text);
// A name a key or value may have: no line break or NUL, and valid UTF-16.
bool isValidName(const QString &name);

} // namespace platform::hive
