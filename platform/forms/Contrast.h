#pragma once
#include "core/Api.h"

#include <QColor>

namespace pf {

// The contrast at which a text stays readable to someone with moderately low vision (WCAG AA for
// text of normal size).
inline constexpr double kReadableContrast = 4.5;
// The contrast asked of a disabled text's colour: a small font's strokes are drawn mostly in
// antialiased shades lighter than the colour, and those must still reach kReadableContrast.
inline constexpr double kDisabledTextContrast = 7.0;

// Relative luminance of an sRGB colour, 0 for black to 1 for white (WCAG 2).
PF_API double RelativeLuminance(const QColor& color);
// (lighter + 0.05) / (darker + 0.05): 1 for equal colours, 21 for black on white.
PF_API double ContrastRatio(const QColor& a, const QColor& b);
// The text colour itself when it has at least the contrast against the background; otherwise the
// text colour mixed towards black (on a light background) or white (on a dark one) just as far as
// the contrast needs, so that a disabled text still looks greyed but can be read.
PF_API QColor ReadableOn(const QColor& text, const QColor& background, double contrast = kReadableContrast);

}  // namespace pf
