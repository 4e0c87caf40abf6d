#pragma once

#include <QtGlobal>

// Window positions and sizes are kept in twips, 15 to a logical pixel; Qt's device-independent
// pixels already carry the screen's scaling, so the factor never changes.
namespace platform {

constexpr int twipsPerPixel = 15;

constexpr double twipsFromPixels(int pixels)
{
    return double(pixels) * twipsPerPixel;
}

// To the nearest pixel.
inline int pixelsFromTwips(double twips)
{
    return qRound(twips / twipsPerPixel);
}

} // namespace platform
