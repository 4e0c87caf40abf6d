#include "platform/forms/colourcontrast.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

double linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

QColor blended(const QColor &from, const QColor &toward, int sixteenths)
{
    const auto mix
        = [sixteenths](int a, int b) { return (a * (16 - sixteenths) + b * sixteenths + 8) / 16; };
    return QColor(mix(from.red(), toward.red()), mix(from.green(), toward.green()),
                  mix(from.blue(), toward.blue()));
}

} // namespace

double relativeLuminance(const QColor &colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF())
        + 0.0722 * linear(rgb.blueF());
}

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor colourWithContrast(const QColor &from, const QColor &toward, const QColor &against,
                          double ratio)
{
    const QColor start = from.toRgb();
    const QColor end = toward.toRgb();
    for (int step = 0; step <= 16; ++step) {
        const QColor colour = blended(start, end, step);
        if (contrastRatio(colour, against) >= ratio)
            return colour;
    }
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    return contrastRatio(black, against) >= contrastRatio(white, against) ? black : white;
}

} // namespace platform
