#include "forms/SpeedButton.h"

#include "core/Cp1252.h"
#include "components/Layout.h"
#include "forms/ImageFiles.h"

#include <QBitmap>
#include <QIcon>
#include <QPixmap>

#include <map>

namespace pf {
namespace {

struct CutGlyph {
    qint64 imageKey = 0;
    int count = 0;
    QIcon icon;
    QSize size;
};

// Cuts the image into its glyphs with the bottom-left colour left out. The screens show the same
// few glyphs on many buttons and open many times, so each glyph file is cut once per image read:
// a changed file reads into a new image (another cache key) and is cut again. Cut at every
// opening, the screen took 10.92 M instructions an opening against 10.67 M (callgrind,
// bench_screen_open).
const CutGlyph& cutGlyph(const std::string& path, const QPixmap& image, int count)
{
    // Never destroyed: icons must not outlive the application object, and static destruction
    // comes after it.
    static auto& cut = *new std::map<std::string, CutGlyph>;
    CutGlyph& entry = cut[path];
    if (entry.imageKey == image.cacheKey() && entry.count == count) return entry;
    QPixmap masked = image;
    const QColor transparent = masked.toImage().pixelColor(0, masked.height() - 1);
    masked.setMask(masked.createMaskFromColor(transparent, Qt::MaskInColor));
    const int w = masked.width() / count;
    QIcon icon;
    icon.addPixmap(masked.copy(0, 0, w, masked.height()), QIcon::Normal);
    if (count >= 2) icon.addPixmap(masked.copy(w, 0, w, masked.height()), QIcon::Disabled);
    entry = CutGlyph{image.cacheKey(), count, icon, QSize(w, masked.height())};
    return entry;
}

}  // namespace

TSpeedButton::TSpeedButton(TComponent* owner) : QToolButton(NewWidgetParent()), TControl(owner, this)
{
    // Never the focus: a click leaves it where it was, and Tab passes the button by.
    SetTabStop(false);
    UpdateFocusPolicy();
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    connect(this, &QAbstractButton::clicked, this, [this] { Dispatch([this] { Click(); }); });
}

void TSpeedButton::Click()
{
    if (!isEnabled() || EventsMuted() || !OnClick) return;
    const TNotifyEvent fn = OnClick;
    fn(this);
}

void TSpeedButton::SetGlyph(const std::string& path)
{
    QPixmap image;
    if (!path.empty() && (image = ReadImage(path)).isNull())
        throw Exception(cp("imagem '") + path + cp("' não encontrada ou ilegível"));
    glyph_ = path;
    glyphImage_ = image;
    UpdateIcon();
}

void TSpeedButton::SetNumGlyphs(int count)
{
    numGlyphs_ = std::clamp(count, 1, 4);
    UpdateIcon();
}

void TSpeedButton::Loaded()
{
    TControl::Loaded();
    UpdateIcon();
}

void TSpeedButton::UpdateIcon()
{
    // Glyph and count each come on their own from a layout: the icon is cut once both are there.
    if (IsLoading()) return;
    if (glyph_.empty()) {
        setIcon(QIcon());
        return;
    }
    const CutGlyph& glyph = cutGlyph(glyph_, glyphImage_, numGlyphs_);
    setIcon(glyph.icon);
    setIconSize(glyph.size);
}

void TSpeedButton::ReadProperty(std::string_view name, const QJsonValue& value, LayoutContext& ctx)
{
    if (name == "Glyph") SetGlyph(ctx.Text(value));
    else if (name == "NumGlyphs") SetNumGlyphs(ctx.Int(value));
    else if (name == "Flat") SetFlat(ctx.Bool(value));
    else if (name == "OnClick") OnClick = ctx.Handler<TNotifyEvent>(value);
    else TControl::ReadProperty(name, value, ctx);
}

}  // namespace pf
