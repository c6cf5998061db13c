#pragma once
#include "core/Api.h"

#include <cstdint>
#include <string>

class QColor;
class QJsonValue;

namespace pf {

class LayoutContext;

// A colour as $00BBGGRR, or a system colour (high bit set, low byte the Windows colour index).
using TColor = std::int32_t;

constexpr TColor SystemColor(int index) { return static_cast<TColor>(0x80000000u | static_cast<unsigned>(index)); }

inline constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080,
                        clNavy = 0x800000, clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080,
                        clSilver = 0xC0C0C0, clRed = 0x0000FF, clLime = 0x00FF00, clYellow = 0x00FFFF,
                        clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00, clWhite = 0xFFFFFF,
                        clMoneyGreen = 0xC0DCC0, clSkyBlue = 0xF0CAA6, clCream = 0xF0FBFF,
                        clMedGray = 0xA4A0A0, clNone = 0x1FFFFFFF, clDefault = 0x20000000;

inline constexpr TColor clScrollBar = SystemColor(0), clBackground = SystemColor(1),
                        clActiveCaption = SystemColor(2), clInactiveCaption = SystemColor(3),
                        clMenu = SystemColor(4), clWindow = SystemColor(5), clWindowFrame = SystemColor(6),
                        clMenuText = SystemColor(7), clWindowText = SystemColor(8),
                        clCaptionText = SystemColor(9), clActiveBorder = SystemColor(10),
                        clInactiveBorder = SystemColor(11), clAppWorkSpace = SystemColor(12),
                        clHighlight = SystemColor(13), clHighlightText = SystemColor(14),
                        clBtnFace = SystemColor(15), clBtnShadow = SystemColor(16),
                        clGrayText = SystemColor(17), clBtnText = SystemColor(18),
                        clInactiveCaptionText = SystemColor(19), clBtnHighlight = SystemColor(20),
                        cl3DDkShadow = SystemColor(21), cl3DLight = SystemColor(22),
                        clInfoText = SystemColor(23), clInfoBk = SystemColor(24);

// The contrast a colour the layout fixes (clBlue for a valid date) keeps against what it is
// drawn on: the least asked of a text's colour that carries a meaning beside the text itself.
inline constexpr double kFixedColourContrast = 3.0;

// The colour a TColor is drawn in. System colours: the classic Windows scheme on a light palette,
// so that a screen looks the same on every light desktop; the running palette's roles on a dark
// one, so that the screen is dark and readable there too.
PF_API QColor ToQColor(TColor color);
// As ToQColor, for a colour drawn on background: a fixed colour that would not reach
// kFixedColourContrast there becomes a lighter or darker shade of itself that does.
PF_API QColor ToQColorOn(TColor color, const QColor& background);
// A colour named "clXxx", or a number; throws pf::Exception for anything else.
PF_API TColor ReadColor(const QJsonValue& value, const LayoutContext& ctx);

}  // namespace pf
