#pragma once

#include <QtGlobal>

// Window positions and sizes on the screen are kept in twips, 15 to a logical pixel; Qt's
// device-independent pixels already carry the screen's scaling, so the factor never changes. The
// stored bounds of a window stay in these plain twips: a position kept in the user's settings
// names the same place on the screen whatever font the desktop uses now. Only the geometry of a
// design follows the desktop's font (designscale.h).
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
