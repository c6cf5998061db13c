#include "forms/Bevel.h"

#include "components/Layout.h"
#include "forms/BevelPainter.h"
#include "forms/LayoutEnums.h"

#include <QPainter>

namespace pf {

TBevel::TBevel(TComponent* owner) : QWidget(NewWidgetParent()), TControl(owner, this)
{
    SetTabStop(false);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TBevel::SetShape(TBevelShape shape)
{
    shape_ = shape;
    update();
}

void TBevel::SetStyle(TBevelStyle style)
{
    style_ = style;
    update();
}

void TBevel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool raised = style_ == TBevelStyle::bsRaised;
    const QRect r = rect().adjusted(0, 0, -1, -1);
    switch (shape_) {
    case TBevelShape::bsBox: DrawBevelFrame(painter, r, raised); break;
    case TBevelShape::bsFrame:
        // An etched frame: two frames of opposite sense, one inside the other.
        DrawBevelFrame(painter, r.adjusted(0, 0, -1, -1), raised);
        DrawBevelFrame(painter, r.adjusted(1, 1, 0, 0), !raised);
        break;
    case TBevelShape::bsTopLine: DrawBevelLine(painter, r.topLeft(), r.topRight(), raised, true); break;
    case TBevelShape::bsBottomLine:
        DrawBevelLine(painter, r.bottomLeft() - QPoint(0, 1), r.bottomRight() - QPoint(0, 1), raised, true);
        break;
    case TBevelShape::bsLeftLine: DrawBevelLine(painter, r.topLeft(), r.bottomLeft(), raised, false); break;
    case TBevelShape::bsRightLine:
        DrawBevelLine(painter, r.topRight() - QPoint(1, 0), r.bottomRight() - QPoint(1, 0), raised, false);
        break;
    case TBevelShape::bsSpacer: break;
    }
}

void TBevel::ReadProperty(std::string_view name, const QJsonValue& value, LayoutContext& ctx)
{
    if (name == "Shape")
        SetShape(ReadEnum<TBevelShape>(value, ctx,
                                       {{"bsBox", TBevelShape::bsBox}, {"bsFrame", TBevelShape::bsFrame},
                                        {"bsTopLine", TBevelShape::bsTopLine}, {"bsBottomLine", TBevelShape::bsBottomLine},
                                        {"bsLeftLine", TBevelShape::bsLeftLine}, {"bsRightLine", TBevelShape::bsRightLine},
                                        {"bsSpacer", TBevelShape::bsSpacer}}));
    else if (name == "Style")
        SetStyle(ReadEnum<TBevelStyle>(value, ctx,
                                       {{"bsLowered", TBevelStyle::bsLowered}, {"bsRaised", TBevelStyle::bsRaised}}));
    else TControl::ReadProperty(name, value, ctx);
}

}  // namespace pf
