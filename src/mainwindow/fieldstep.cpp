#include "mainwindow/fieldstep.h"

#include "platform/runtime/conversions.h"
#include "platform/runtime/vberror.h"

namespace numbering {

std::optional<qint32> steppedValue(const QString &text, qint32 delta)
{
    try {
        const qint32 sum = platform::CLng(platform::Val(text) + double(delta));
        return sum < 0 ? 0 : sum;
    } catch (const platform::VbError &) {
        return std::nullopt;
    }
}

} // namespace numbering
