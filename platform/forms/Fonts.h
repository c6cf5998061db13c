#pragma once
#include "core/Api.h"
#include "forms/Colors.h"
#include "forms/Set.h"

#include <cstdint>
#include <string>

class QFont;
class QJsonValue;

namespace pf {

class LayoutContext;

enum TFontStyle : std::uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = TSet<TFontStyle>;

// A font as a layout describes it. A negative Height is the character height in pixels at 96 dpi
// (-11 is 8 points); a positive one the cell height, internal leading included.
struct PF_API TFont {
    std::string Name = "MS Sans Serif";
    int Height = -11;
    TColor Color = clWindowText;
    std::string Charset = "DEFAULT_CHARSET";
    TFontStyles Style;

    friend bool operator==(const TFont&, const TFont&) = default;
};

// The Qt font for a TFont; families that Debian lacks ("MS Sans Serif", "Tahoma", ...) fall
// back to installed look-alikes while the TFont keeps its name.
PF_API QFont ToQFont(const TFont& font);
// Changes the entries that a layout's "Font" object gives; throws pf::Exception for others.
PF_API void ReadFont(TFont& font, const QJsonValue& value, const LayoutContext& ctx);

}  // namespace pf
