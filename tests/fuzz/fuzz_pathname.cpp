// Names are bytes: any bytes come back from their text unchanged, and the text of a path
// settles after one trip through the bytes; normalizing a path twice changes nothing more.
#include "fuzzsupport.h"

#include "platform/files/pathname.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::silenceMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input = fuzz::bytes(data, size);

    const QString text = platform::fromNativePath(input);
    fuzz::check(platform::nativePath(text) == input, "bytes come back from their text");
    fuzz::check(platform::displayName(text).size() == text.size(), "display keeps the length");

    // The same input read as UTF-16, lone surrogates and all.
    const QString units = QString(reinterpret_cast<const QChar *>(data), qsizetype(size / 2));
    const QString settled = platform::fromNativePath(platform::nativePath(units));
    fuzz::check(platform::fromNativePath(platform::nativePath(settled)) == settled,
                "a text settles after one trip through its bytes");

    for (const QString &path : {text, units}) {
        const std::optional<QString> full = platform::GetFullPathNameA(path);
        if (!full)
            continue;
        fuzz::check(full->startsWith(u'/'), "a normalized path is absolute");
        fuzz::check(!full->contains(u"//"), "a normalized path has no empty component");
        fuzz::check(!full->contains(u"/./") && !full->contains(u"/../") && !full->endsWith(u"/.")
                        && !full->endsWith(u"/.."),
                    "a normalized path has no dot components");
        const std::optional<QString> twice = platform::GetFullPathNameA(*full);
        fuzz::check(twice == full, "normalizing twice equals normalizing once");
    }
    return 0;
}
