/*
 * Draws a decorative line or frame: a layout's Shape reaches SetShape, which stores it and
 * schedules a repaint, and paintEvent then picks the strokes from the stored value.
 */
#include "forms/Bevel.h"

#include "components/Layout.h"
#include "forms/BevelPainter.h"
#include "forms/LayoutEnums.h"

#include <QPainter>

namespace pf {

TBevel::TBevel(TComponent* owner) : QWidget(NewWidgetParent()), TControl(owner, this)
{
    SetTabStop(false);
    // Clicks go to whatever lies beneath, so a bevel laid over other controls does not block them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TBevel::SetShape(TBevelShape shape)
{
    shape_ = shape;
    update();
}

void TBevel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect r = rect().adjusted(0, 0, -1, -1);
    switch (shape_) {
    case TBevelShape::bsBox: DrawBevelFrame(painter, r, /*raised=*/false); break;
    case TBevelShape::bsFrame:
        // An etched frame: a lowered frame with a raised one just inside it.
        DrawBevelFrame(painter, r.adjusted(0, 0, -1, -1), /*raised=*/false);
        // The same size as the first but one pixel right and down: in a widget 100 wide they span
        // columns 0 to 97 and 1 to 98, so shadow and highlight lie side by side.
        DrawBevelFrame(painter, r.adjusted(1, 1, 0, 0), /*raised=*/true);
        break;
    case TBevelShape::bsTopLine: DrawLoweredLine(painter, r.topLeft(), r.topRight(), true); break;
    case TBevelShape::bsBottomLine:
        // DrawLoweredLine puts its highlight one row further down, so the shadow starts a row
        // higher to keep both inside r.
        DrawLoweredLine(painter, r.bottomLeft() - QPoint(0, 1), r.bottomRight() - QPoint(0, 1), true);
        break;
    case TBevelShape::bsLeftLine: DrawLoweredLine(painter, r.topLeft(), r.bottomLeft(), false); break;
    case TBevelShape::bsRightLine:
        DrawLoweredLine(painter, r.topRight() - QPoint(1, 0), r.bottomRight() - QPoint(1, 0), false);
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
    else TControl::ReadProperty(name, value, ctx);
}

}  // namespace pf
