// The hive text: whatever parses must write out as a text that reads back as the same tree, and
// writing that tree again must give the same bytes.
#include "fuzzsupport.h"

#include "platform/hive/hiveformat.h"

#include <utility>
#include <vector>

using platform::hive::RegistryKey;

namespace {

const QString kRoot = QStringLiteral("HKEY_CURRENT_USER");

// Same names as spelled, same values in the same order, same subkeys; walked without recursion,
// as deep as a hive may be.
bool sameTree(const RegistryKey &a, const RegistryKey &b)
{
    std::vector<std::pair<const RegistryKey *, const RegistryKey *>> pending{{&a, &b}};
    while (!pending.empty()) {
        const auto [x, y] = pending.back();
        pending.pop_back();
        if (x->name != y->name || x->values.size() != y->values.size()
            || x->subkeys.size() != y->subkeys.size())
            return false;
        for (size_t i = 0; i < x->values.size(); ++i) {
            if (x->values[i].name != y->values[i].name || !x->values[i].sameData(y->values[i]))
                return false;
        }
        const auto xs = x->sortedSubkeys();
        const auto ys = y->sortedSubkeys();
        for (size_t i = 0; i < xs.size(); ++i)
            pending.emplace_back(xs[i], ys[i]);
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::silenceMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzz::bytes(data, size).toByteArray();
    const std::optional<RegistryKey> tree = platform::hive::parseHive(input, kRoot);
    if (!tree)
        return 0;
    const QByteArray written = platform::hive::serializeHive(*tree, kRoot);
    const std::optional<RegistryKey> again = platform::hive::parseHive(written, kRoot);
    fuzz::check(again.has_value(), "a written hive parses");
    fuzz::check(sameTree(*tree, *again), "a written hive reads back as the same tree");
    fuzz::check(platform::hive::serializeHive(*again, kRoot) == written,
                "writing a hive read back gives the same bytes");
    return 0;
}
