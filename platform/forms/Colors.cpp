#include "forms/Colors.h"

#include "core/Cp1252.h"
#include "core/Exceptions.h"
#include "components/Layout.h"
#include "forms/Contrast.h"

#include <QColor>
#include <QGuiApplication>
#include <QJsonValue>
#include <QPalette>

#include <array>
#include <utility>

namespace pf {
namespace {

// The classic Windows scheme, as RGB, indexed by the system colour's index.
constexpr std::array<unsigned, 25> kSystemRgb = {
    0xC8C8C8, 0x3A6EA5, 0x0A246A, 0x808080, 0xD4D0C8, 0xFFFFFF, 0x000000, 0x000000, 0x000000,
    0xFFFFFF, 0xD4D0C8, 0xD4D0C8, 0x808080, 0x0A246A, 0xFFFFFF, 0xD4D0C8, 0x808080, 0x808080,
    0x000000, 0xD4D0C8, 0xFFFFFF, 0x404040, 0xD4D0C8, 0x000000, 0xFFFFE1};

// The palette role that plays each system colour's part, by the same index.
struct Role {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};
constexpr std::array<Role, 25> kSystemRoles = {{
    {QPalette::Active, QPalette::Button},               // clScrollBar
    {QPalette::Active, QPalette::Dark},                 // clBackground
    {QPalette::Active, QPalette::Highlight},            // clActiveCaption
    {QPalette::Inactive, QPalette::Mid},                // clInactiveCaption
    {QPalette::Active, QPalette::Window},               // clMenu
    {QPalette::Active, QPalette::Base},                 // clWindow
    {QPalette::Active, QPalette::Shadow},               // clWindowFrame
    {QPalette::Active, QPalette::WindowText},           // clMenuText
    {QPalette::Active, QPalette::Text},                 // clWindowText
    {QPalette::Active, QPalette::HighlightedText},      // clCaptionText
    {QPalette::Active, QPalette::Window},               // clActiveBorder
    {QPalette::Active, QPalette::Window},               // clInactiveBorder
    {QPalette::Active, QPalette::Mid},                  // clAppWorkSpace
    {QPalette::Active, QPalette::Highlight},            // clHighlight
    {QPalette::Active, QPalette::HighlightedText},      // clHighlightText
    {QPalette::Active, QPalette::Button},               // clBtnFace
    {QPalette::Active, QPalette::Dark},                 // clBtnShadow
    {QPalette::Disabled, QPalette::WindowText},         // clGrayText
    {QPalette::Active, QPalette::ButtonText},           // clBtnText
    {QPalette::Active, QPalette::Button},               // clInactiveCaptionText
    {QPalette::Active, QPalette::Light},                // clBtnHighlight
    {QPalette::Active, QPalette::Shadow},               // cl3DDkShadow
    {QPalette::Active, QPalette::Midlight},             // cl3DLight
    {QPalette::Active, QPalette::ToolTipText},          // clInfoText
    {QPalette::Active, QPalette::ToolTipBase},          // clInfoBk
}};

// A light desktop gets the screens exactly as they were laid out, in the classic scheme; a dark
// one (its windows darker than their text) gets the system colours from its own palette, where
// the layout's light greys would glare and its black texts could not be read.
const QPalette* darkPalette()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
    static thread_local QPalette palette;
    palette = QGuiApplication::palette();
    return palette.color(QPalette::Window).lightnessF() < palette.color(QPalette::WindowText).lightnessF() ? &palette
                                                                                                          : nullptr;
}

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
        if (const QPalette* dark = darkPalette()) return dark->color(kSystemRoles[index].group, kSystemRoles[index].role);
        return QColor::fromRgb(kSystemRgb[index]);
    }
    // TColor keeps blue in the high byte and red in the low one.
    return QColor(bits & 0xFF, (bits >> 8) & 0xFF, (bits >> 16) & 0xFF);
}

QColor ToQColorOn(TColor color, const QColor& background)
{
    const QColor c = ToQColor(color);
    if (!c.isValid() || !background.isValid() || (static_cast<unsigned>(color) & 0x80000000u)) return c;
    return ReadableOn(c, background, kFixedColourContrast);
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
