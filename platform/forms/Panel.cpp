#include "forms/Panel.h"

#include "core/Cp1252.h"
#include "components/Layout.h"
#include "forms/BevelPainter.h"
#include "forms/LayoutEnums.h"

#include <QPainter>

namespace pf {
namespace {

TBevelCut readCut(const QJsonValue& value, const LayoutContext& ctx)
{
    return ReadEnum<TBevelCut>(value, ctx,
                               {{"bvNone", TBevelCut::bvNone}, {"bvLowered", TBevelCut::bvLowered},
                                {"bvRaised", TBevelCut::bvRaised}, {"bvSpace", TBevelCut::bvSpace}});
}

}  // namespace

TPanel::TPanel(TComponent* owner) : QFrame(NewWidgetParent()), TControl(owner, this)
{
    setFrameShape(QFrame::NoFrame);
    SetTabStop(false);
    SetClickOnMouseRelease(true);
    SetColor(clBtnFace);
}

void TPanel::SetCaption(const std::string& caption)
{
    caption_ = caption;
    UpdateAccessibleName();
    update();
}

void TPanel::SetBevelOuter(TBevelCut cut)
{
    bevelOuter_ = cut;
    update();
}

void TPanel::SetBevelInner(TBevelCut cut)
{
    bevelInner_ = cut;
    update();
}

void TPanel::SetBevelWidth(int width)
{
    bevelWidth_ = std::max(1, width);
    update();
}

void TPanel::SetBorderStyle(TBorderStyle style)
{
    borderStyle_ = style;
    update();
}

void TPanel::SetAlignment(TAlignment alignment)
{
    alignment_ = alignment;
    update();
}

void TPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QRect r = rect().adjusted(0, 0, -1, -1);
    if (borderStyle_ == TBorderStyle::bsSingle) {
        painter.setPen(ToQColor(clWindowFrame));
        painter.drawRect(r);
        r.adjust(1, 1, -1, -1);
    }
    for (TBevelCut cut : {bevelOuter_, bevelInner_}) {
        if (cut == TBevelCut::bvLowered || cut == TBevelCut::bvRaised)
            DrawBevelFrame(painter, r, cut == TBevelCut::bvRaised, bevelWidth_);
        if (cut != TBevelCut::bvNone) r.adjust(bevelWidth_, bevelWidth_, -bevelWidth_, -bevelWidth_);
    }
    if (caption_.empty()) return;
    Qt::Alignment a = Qt::AlignVCenter;
    switch (alignment_) {
    case TAlignment::taLeftJustify: a |= Qt::AlignLeft; break;
    case TAlignment::taRightJustify: a |= Qt::AlignRight; break;
    case TAlignment::taCenter: a |= Qt::AlignHCenter; break;
    }
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(r, static_cast<int>(a), toQString(caption_));
}

void TPanel::ReadProperty(std::string_view name, const QJsonValue& value, LayoutContext& ctx)
{
    if (name == "Caption") SetCaption(ctx.Text(value));
    else if (name == "BevelOuter") SetBevelOuter(readCut(value, ctx));
    else if (name == "BevelInner") SetBevelInner(readCut(value, ctx));
    else if (name == "BevelWidth") SetBevelWidth(ctx.Int(value));
    else if (name == "BorderStyle")
        SetBorderStyle(ReadEnum<TBorderStyle>(value, ctx, {{"bsNone", TBorderStyle::bsNone}, {"bsSingle", TBorderStyle::bsSingle}}));
    else if (name == "Alignment")
        SetAlignment(ReadAlignment(value, ctx));
    else TControl::ReadProperty(name, value, ctx);
}

}  // namespace pf
