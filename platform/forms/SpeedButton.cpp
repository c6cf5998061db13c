#include "forms/SpeedButton.h"

#include "core/Cp1252.h"
#include "core/Layout.h"
#include "forms/LayoutEnums.h"

#include <QBitmap>
#include <QIcon>
#include <QPixmap>

namespace pf {

TSpeedButton::TSpeedButton(TComponent* owner) : QToolButton(nullptr), TControl(owner, this)
{
    // Never the focus: a click leaves it where it was, and Tab passes the button by.
    SetTabStop(false);
    UpdateFocusPolicy();
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(this, &QAbstractButton::clicked, this, [this] { Dispatch([this] { Click(); }); });
}

void TSpeedButton::Click()
{
    if (!isEnabled() || EventsMuted() || !OnClick) return;
    const TNotifyEvent fn = OnClick;
    fn(this);
}

void TSpeedButton::SetCaption(const std::string& caption)
{
    caption_ = caption;
    setText(toQString(caption));
    UpdateAccessibleName();
    UpdateIcon();
}

void TSpeedButton::SetGlyph(const std::string& path)
{
    if (!path.empty() && QPixmap(toQString(path)).isNull())
        throw Exception(cp("imagem '") + path + cp("' não encontrada ou ilegível"));
    glyph_ = path;
    UpdateIcon();
}

void TSpeedButton::SetNumGlyphs(int count)
{
    numGlyphs_ = std::clamp(count, 1, 4);
    UpdateIcon();
}

void TSpeedButton::SetLayout(TButtonLayout layout)
{
    layout_ = layout;
    UpdateIcon();
}

void TSpeedButton::UpdateIcon()
{
    if (glyph_.empty()) {
        setIcon(QIcon());
        setToolButtonStyle(Qt::ToolButtonTextOnly);
        return;
    }
    QPixmap image(toQString(glyph_));
    // The colour of the bottom-left pixel is the background that does not get drawn.
    const QColor transparent = image.toImage().pixelColor(0, image.height() - 1);
    image.setMask(image.createMaskFromColor(transparent, Qt::MaskInColor));
    const int w = image.width() / numGlyphs_;
    QIcon icon;
    icon.addPixmap(image.copy(0, 0, w, image.height()), QIcon::Normal);
    if (numGlyphs_ >= 2) icon.addPixmap(image.copy(w, 0, w, image.height()), QIcon::Disabled);
    setIcon(icon);
    setIconSize(QSize(w, image.height()));
    const bool vertical = layout_ == TButtonLayout::blGlyphTop || layout_ == TButtonLayout::blGlyphBottom;
    setToolButtonStyle(caption_.empty() ? Qt::ToolButtonIconOnly
                                        : vertical ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon);
}

void TSpeedButton::ReadProperty(const std::string& name, const QJsonValue& value, LayoutContext& ctx)
{
    if (name == "Caption") SetCaption(ctx.Text(value));
    else if (name == "Glyph") SetGlyph(ctx.Text(value));
    else if (name == "NumGlyphs") SetNumGlyphs(ctx.Int(value));
    else if (name == "Flat") SetFlat(ctx.Bool(value));
    else if (name == "Layout")
        SetLayout(ReadEnum<TButtonLayout>(value, ctx,
                                          {{"blGlyphLeft", TButtonLayout::blGlyphLeft},
                                           {"blGlyphRight", TButtonLayout::blGlyphRight},
                                           {"blGlyphTop", TButtonLayout::blGlyphTop},
                                           {"blGlyphBottom", TButtonLayout::blGlyphBottom}}));
    // Pixel spacing of glyph and caption: Qt's tool button style decides those.
    else if (name == "Margin" || name == "Spacing") ctx.Int(value);
    else TControl::ReadProperty(name, value, ctx);
}

}  // namespace pf
