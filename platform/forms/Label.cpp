#include "forms/Label.h"

#include "core/Cp1252.h"
#include "components/Layout.h"
#include "forms/LayoutEnums.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

#include <vector>

namespace pf {
namespace {

// The size a line of text takes in a font. A screen opens many times with the same captions,
// and measuring lays the text out anew each time: sizes are kept per font, text and screen
// resolution (GUI thread only, as labels are).
QSize lineSize(const QFont& font, const QString& text)
{
    struct Measured {
        QFont font;
        QString text;
        qreal dpi;
        QSize size;
    };
    static std::vector<Measured> measured;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal dpi = screen ? screen->logicalDotsPerInch() : 0;
    for (const Measured& m : measured)
        if (m.dpi == dpi && m.text == text && m.font == font) return m.size;
    if (measured.size() >= 256) measured.clear();  // captions of screens no longer open
    const QSize size = QFontMetrics(font).size(Qt::TextSingleLine, text);
    measured.push_back({font, text, dpi, size});
    return size;
}

// The caption as shown when no control takes its accelerator: "&&" is a plain "&", a single
// "&" only marks the accelerator and is not drawn.
QString withoutAccelerators(const QString& caption)
{
    QString out;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.size()) ++i;
        out += caption[i];
    }
    return out;
}

}  // namespace

TAlignment ReadAlignment(const QJsonValue& value, const LayoutContext& ctx)
{
    return ReadEnum<TAlignment>(value, ctx,
                                {{"taLeftJustify", TAlignment::taLeftJustify},
                                 {"taRightJustify", TAlignment::taRightJustify},
                                 {"taCenter", TAlignment::taCenter}});
}

TLabel::TLabel(TComponent* owner) : QLabel(NewWidgetParent()), TControl(owner, this)
{
    SetTabStop(false);
    SetClickOnMouseRelease(true);
    UpdateAlignment();
}

void TLabel::SetCaption(const std::string& caption)
{
    caption_ = caption;
    UpdateText();
    UpdateAccessibleName();
    // A caption the layout gives already has its size in the layout.
    if (autoSize_ && !EventsMuted()) FitToText();
}

void TLabel::UpdateText()
{
    const QString caption = toQString(caption_);
    setText(focusControl_ ? caption : withoutAccelerators(caption));
}

void TLabel::FitToText()
{
    const QSize size = lineSize(font(), text());
    SetBounds(Left(), Top(), size.width(), size.height());
}

void TLabel::SetTransparent(bool transparent)
{
    transparent_ = transparent;
    setAutoFillBackground(!transparent && Color() != clDefault);
}

void TLabel::ApplyColor(const QColor& color)
{
    TControl::ApplyColor(color);
    setAutoFillBackground(!transparent_);
}

void TLabel::SetAlignment(TAlignment alignment)
{
    alignment_ = alignment;
    UpdateAlignment();
}

void TLabel::SetLayout(TTextLayout layout)
{
    layout_ = layout;
    UpdateAlignment();
}

void TLabel::UpdateAlignment()
{
    Qt::Alignment a;
    switch (alignment_) {
    case TAlignment::taLeftJustify: a = Qt::AlignLeft; break;
    case TAlignment::taRightJustify: a = Qt::AlignRight; break;
    case TAlignment::taCenter: a = Qt::AlignHCenter; break;
    }
    switch (layout_) {
    case TTextLayout::tlTop: a |= Qt::AlignTop; break;
    case TTextLayout::tlCenter: a |= Qt::AlignVCenter; break;
    case TTextLayout::tlBottom: a |= Qt::AlignBottom; break;
    }
    setAlignment(a);
}

void TLabel::Loaded()
{
    TControl::Loaded();
    if (!autoSize_ || wordWrap()) return;
    const QSize needed = lineSize(font(), text());
    if (needed.width() > Width()) SetWidth(needed.width());
    if (needed.height() > Height()) SetHeight(needed.height());
}

void TLabel::SetAutoSize(bool autoSize)
{
    autoSize_ = autoSize;
    if (autoSize_ && !EventsMuted()) FitToText();
}

void TLabel::SetFocusControl(TControl* control)
{
    focusControl_ = control;
    setBuddy(control ? control->Widget() : nullptr);
    UpdateText();
}

void TLabel::ReadProperty(std::string_view name, const QJsonValue& value, LayoutContext& ctx)
{
    if (name == "Caption") SetCaption(ctx.Text(value));
    else if (name == "Transparent") SetTransparent(ctx.Bool(value));
    else if (name == "AutoSize") SetAutoSize(ctx.Bool(value));
    else if (name == "WordWrap") setWordWrap(ctx.Bool(value));
    else if (name == "Alignment")
        SetAlignment(ReadAlignment(value, ctx));
    else if (name == "Layout")
        SetLayout(ReadEnum<TTextLayout>(value, ctx,
                                        {{"tlTop", TTextLayout::tlTop}, {"tlCenter", TTextLayout::tlCenter},
                                         {"tlBottom", TTextLayout::tlBottom}}));
    else if (name == "FocusControl")
        ctx.ReferenceAs<TControl>(value, [this](TControl* c) { SetFocusControl(c); });
    else TControl::ReadProperty(name, value, ctx);
}

}  // namespace pf
