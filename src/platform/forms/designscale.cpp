#include "platform/forms/designscale.h"

#include "platform/forms/twips.h"

#include <QFont>
#include <QFontMetricsF>

#include <algorithm>

namespace platform {

double designScale(const QFont &font)
{
    const QFontMetricsF metrics(font);
    const QString alphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    const double averageWidth = metrics.horizontalAdvance(alphabet) / double(alphabet.size());
    return std::max(metrics.lineSpacing() / kDesignFontLineHeight,
                    averageWidth / kDesignFontAverageWidth);
}

int designPixels(double twips, double scale)
{
    return pixelsFromTwips(twips * scale);
}

double designTwips(int pixels, double scale)
{
    return twipsFromPixels(pixels) / scale;
}

QRect designRect(double left, double top, double width, double height, double scale)
{
    return QRect(designPixels(left, scale), designPixels(top, scale), designPixels(width, scale),
                 designPixels(height, scale));
}

} // namespace platform
