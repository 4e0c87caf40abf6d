#pragma once

#include <QColor>

namespace platform {

// The relative luminance of a colour on an sRGB screen, 0 for black to 1 for white: each
// channel linearised, weighted by how bright the eye finds it. Alpha is ignored.
double relativeLuminance(const QColor &colour);

// How far apart two colours are in luminance, from 1 (the same) to 21 (black and white), the
// same whichever is given first. A control's edge is seen against what is around it at 3.
double contrastRatio(const QColor &a, const QColor &b);

// The first colour on the way from `from` to `toward` (in steps of a sixteenth) that reaches
// `ratio` against `against`: as close to `from` as the ratio allows. Where even `toward` does
// not reach it, black or white, whichever stands further from `against`.
QColor colourWithContrast(const QColor &from, const QColor &toward, const QColor &against,
                          double ratio);

} // namespace platform
