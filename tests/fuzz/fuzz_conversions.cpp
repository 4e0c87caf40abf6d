// The runtime's conversions and number formats on any text: a text that is no number raises the
// runtime's error, which is how they fail; nothing else may happen to them.
#include "fuzzsupport.h"

#include "platform/runtime/conversions.h"
#include "platform/runtime/format.h"
#include "platform/runtime/vberror.h"

#include <cmath>
#include <limits>
#include <optional>

namespace {

template<typename F>
void tolerated(F &&call)
{
    try {
        call();
    } catch (const platform::VbError &) { }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::silenceMessages();
    // The conversions read the user's locale; pin it where the run did not choose one.
    if (!qEnvironmentVariableIsSet("LC_ALL"))
        qputenv("LC_ALL", "en_US.UTF-8");
    return 0;
}

// The input is a number's text, then a line break and a format pattern.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto texts = fuzz::twoTexts(fuzz::bytes(data, size), '\n');
    const QString &text = texts.first;
    const QString &pattern = texts.second;

    double value = 0;
    tolerated([&] { value = platform::Val(text); });
    std::optional<qint32> raising;
    tolerated([&] { raising = platform::CLng(platform::Val(text)); });
    fuzz::check(platform::valAsLong(text) == raising, "valAsLong is CLng(Val()) without the error");
    tolerated([&] { platform::CInt(text); });
    tolerated([&] { platform::CLng(text); });
    tolerated([&] { platform::CSng(text); });
    tolerated([&] { platform::CInt(value); });
    tolerated([&] { platform::CLng(value); });
    fuzz::check(platform::Trim(platform::Trim(text)) == platform::Trim(text), "Trim settles");

    constexpr double kLimits[] = {
        0.0,
        -0.0,
        std::numeric_limits<double>::max(),
        -std::numeric_limits<double>::max(),
        std::numeric_limits<double>::denorm_min(),
        std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN(),
    };
    tolerated([&] { platform::Format(value, pattern); });
    for (const double limit : kLimits)
        tolerated([&] { platform::Format(limit, pattern); });
    for (const auto named : {platform::NamedFormat::GeneralDate, platform::NamedFormat::LongDate,
                             platform::NamedFormat::ShortDate, platform::NamedFormat::LongTime,
                             platform::NamedFormat::ShortTime})
        tolerated([&] { platform::FormatDate(value, named); });
    return 0;
}
