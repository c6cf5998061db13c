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
// resolution (GUI thread only, as labels are). Measured at every opening, the screen took
// 10.77 M instructions an opening against 10.67 M (callgrind, bench_screen_open).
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

// The caption as shown: "&&" is a plain "&", a single "&" is not drawn.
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

TLabel::TLabel(TComponent* owner) : QLabel(NewWidgetParent()), TControl(owner, this)
{
    SetTabStop(false);
    UpdateAlignment();
}

void TLabel::SetCaption(const std::string& caption)
{
    caption_ = caption;
    setText(withoutAccelerators(toQString(caption_)));
    UpdateAccessibleName();
}

void TLabel::SetAlignment(TAlignment alignment)
{
    alignment_ = alignment;
    UpdateAlignment();
}

void TLabel::UpdateAlignment()
{
    Qt::Alignment a = Qt::AlignTop;
    switch (alignment_) {
    case TAlignment::taLeftJustify: a |= Qt::AlignLeft; break;
    case TAlignment::taRightJustify: a |= Qt::AlignRight; break;
    case TAlignment::taCenter: a |= Qt::AlignHCenter; break;
    }
    setAlignment(a);
}

void TLabel::Loaded()
{
    TControl::Loaded();
    const QSize needed = lineSize(font(), text());
    if (needed.width() > Width()) SetWidth(needed.width());
    if (needed.height() > Height()) SetHeight(needed.height());
}

void TLabel::ReadProperty(std::string_view name, const QJsonValue& value, LayoutContext& ctx)
{
    if (name == "Caption") SetCaption(ctx.Text(value));
    else if (name == "Alignment")
        SetAlignment(ReadEnum<TAlignment>(value, ctx,
                                          {{"taLeftJustify", TAlignment::taLeftJustify},
                                           {"taRightJustify", TAlignment::taRightJustify},
                                           {"taCenter", TAlignment::taCenter}}));
    else TControl::ReadProperty(name, value, ctx);
}

}  // namespace pf
