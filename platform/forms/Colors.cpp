#include "forms/Colors.h"

#include "core/Cp1252.h"
#include "core/Exceptions.h"
#include "components/Layout.h"

#include <QColor>
#include <QJsonValue>

#include <array>
#include <utility>

namespace pf {
namespace {

// The classic Windows scheme, as RGB, indexed by the system colour's index.
constexpr std::array<unsigned, 25> kSystemRgb = {
    0xC8C8C8, 0x3A6EA5, 0x0A246A, 0x808080, 0xD4D0C8, 0xFFFFFF, 0x000000, 0x000000, 0x000000,
    0xFFFFFF, 0xD4D0C8, 0xD4D0C8, 0x808080, 0x0A246A, 0xFFFFFF, 0xD4D0C8, 0x808080, 0x808080,
    0x000000, 0xD4D0C8, 0xFFFFFF, 0x404040, 0xD4D0C8, 0x000000, 0xFFFFE1};

constexpr std::pair<const char*, TColor> kNames[] = {
    {"clBlack", clBlack}, {"clMaroon", clMaroon}, {"clGreen", clGreen}, {"clOlive", clOlive},
    {"clNavy", clNavy}, {"clPurple", clPurple}, {"clTeal", clTeal}, {"clGray", clGray},
    {"clSilver", clSilver}, {"clRed", clRed}, {"clLime", clLime}, {"clYellow", clYellow},
    {"clBlue", clBlue}, {"clFuchsia", clFuchsia}, {"clAqua", clAqua}, {"clWhite", clWhite},
    {"clMoneyGreen", clMoneyGreen}, {"clSkyBlue", clSkyBlue}, {"clCream", clCream},
    {"clMedGray", clMedGray}, {"clNone", clNone}, {"clDefault", clDefault},
    {"clScrollBar", clScrollBar}, {"clBackground", clBackground}, {"clActiveCaption", clActiveCaption},
    {"clInactiveCaption", clInactiveCaption}, {"clMenu", clMenu}, {"clWindow", clWindow},
    {"clWindowFrame", clWindowFrame}, {"clMenuText", clMenuText}, {"clWindowText", clWindowText},
    {"clCaptionText", clCaptionText}, {"clActiveBorder", clActiveBorder},
    {"clInactiveBorder", clInactiveBorder}, {"clAppWorkSpace", clAppWorkSpace},
    {"clHighlight", clHighlight}, {"clHighlightText", clHighlightText}, {"clBtnFace", clBtnFace},
    {"clBtnShadow", clBtnShadow}, {"clGrayText", clGrayText}, {"clBtnText", clBtnText},
    {"clInactiveCaptionText", clInactiveCaptionText}, {"clBtnHighlight", clBtnHighlight},
    {"cl3DDkShadow", cl3DDkShadow}, {"cl3DLight", cl3DLight}, {"clInfoText", clInfoText},
    {"clInfoBk", clInfoBk}};

}  // namespace

QColor ToQColor(TColor color)
{
    const auto bits = static_cast<unsigned>(color);
    if (color == clNone || color == clDefault) return QColor();
    if (bits & 0x80000000u) {
        const unsigned index = bits & 0xFFu;
        if (index >= kSystemRgb.size()) return QColor();
        return QColor::fromRgb(kSystemRgb[index]);
    }
    // TColor keeps blue in the high byte and red in the low one.
    return QColor(bits & 0xFF, (bits >> 8) & 0xFF, (bits >> 16) & 0xFF);
}

TColor ReadColor(const QJsonValue& value, const LayoutContext& ctx)
{
    if (value.isDouble()) return static_cast<TColor>(static_cast<unsigned>(ctx.Number(value)));
    const std::string name = ctx.Text(value);
    for (const auto& [n, c] : kNames)
        if (name == n) return c;
    throw Exception("cor '" + name + "' desconhecida");
}

}  // namespace pf
