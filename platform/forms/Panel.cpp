/*
 * Paints a container's bevel by hand, in the style that the layout or the program sets; a change
 * of style schedules a repaint.
 */
#include "forms/Panel.h"

#include "components/Layout.h"
#include "forms/BevelPainter.h"
#include "forms/LayoutEnums.h"

#include <QPainter>

namespace pf {

TPanel::TPanel(TComponent* owner) : QFrame(NewWidgetParent()), TControl(owner, this)
{
    // Qt's own frame is off, so it adds no second edge.
    setFrameShape(QFrame::NoFrame);
    SetTabStop(false);
    SetColor(clBtnFace);
}

void TPanel::SetBevelOuter(TBevelCut cut)
{
    bevelOuter_ = cut;
    update();
}

void TPanel::paintEvent(QPaintEvent*)
{
    if (bevelOuter_ != TBevelCut::bvLowered && bevelOuter_ != TBevelCut::bvRaised) return;
    QPainter painter(this);
    // A 100 by 50 panel passes 99 by 49, whose one-pixel outline in Qt reaches exactly the last
    // column and row.
    DrawBevelFrame(painter, rect().adjusted(0, 0, -1, -1), bevelOuter_ == TBevelCut::bvRaised);
}

void TPanel::ReadProperty(std::string_view name, const QJsonValue& value, LayoutContext& ctx)
{
    if (name == "BevelOuter")
        SetBevelOuter(ReadEnum<TBevelCut>(value, ctx,
                                          {{"bvNone", TBevelCut::bvNone}, {"bvLowered", TBevelCut::bvLowered},
                                           {"bvRaised", TBevelCut::bvRaised}, {"bvSpace", TBevelCut::bvSpace}}));
    else TControl::ReadProperty(name, value, ctx);
}

}  // namespace pf
