// The wildcard match on any name and pattern, and what must hold whatever the rules' details.
#include "fuzzsupport.h"

#include "platform/files/wildcard.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::silenceMessages();
    return 0;
}

// The input is a name, a NUL and a pattern, both UTF-8.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto texts = fuzz::twoTexts(fuzz::bytes(data, size), '\0');
    const QString &name = texts.first;
    const QString &pattern = texts.second;

    const bool matched = platform::matchesPattern(name, pattern);
    if (name.isEmpty()) {
        fuzz::check(!matched, "an empty name matches nothing");
        return 0;
    }
    fuzz::check(platform::matchesPattern(name, QStringLiteral("*.*")), "*.* matches every name");
    fuzz::check(platform::matchesPattern(name, QStringLiteral("*")), "* matches every name");
    if (!name.contains(u'*') && !name.contains(u'?'))
        fuzz::check(platform::matchesPattern(name, name), "a plain name matches itself");
    return 0;
}
