#pragma once

#include <QRect>

class QFont;

namespace platform {

// The font the designs were drawn for: 8 points at 96 dpi, lines 13 pixels apart. It was a narrow
// one: its letters a-z and A-Z are 5.25 pixels wide on average, as the longest captions of the
// designs show, which fill their controls with little to spare.
constexpr double kDesignFontLineHeight = 13;
constexpr double kDesignFontAverageWidth = 5.25;

// How much larger than the design's font the given font is: the larger of the ratios of its line
// spacing and of its average letter width (in device-independent pixels) to the design font's.
// One factor for both directions keeps the designed proportions; the larger of the two keeps
// every caption inside its control and every line of text inside its field.
double designScale(const QFont &font);

// A design's position or size in twips as device-independent pixels at a scale, to the nearest
// pixel, and back. At scale 1 a pixel is 15 twips.
int designPixels(double twips, double scale);
double designTwips(int pixels, double scale);
QRect designRect(double left, double top, double width, double height, double scale);

} // namespace platform
