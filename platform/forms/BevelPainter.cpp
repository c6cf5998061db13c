#include "forms/BevelPainter.h"

#include "forms/Colors.h"

#include <QPainter>

namespace pf {

namespace {

// A one-pixel line from one point to another, both drawn, as a filled rectangle: a pen goes
// through Qt's stroker for every line, a fill of a rectangle of pixels does not.
void line(QPainter& painter, QPoint from, QPoint to, const QColor& color)
{
    painter.fillRect(QRect(from, to).normalized(), color);
}

}  // namespace

void DrawBevelFrame(QPainter& painter, QRect rect, bool raised)
{
    const QColor light = ToQColor(clBtnHighlight);
    const QColor dark = ToQColor(clBtnShadow);
    const QColor& topLeft = raised ? light : dark;
    const QColor& bottomRight = raised ? dark : light;
    if (rect.width() <= 1 || rect.height() <= 1) return;
    // In this order: the corners that both colours reach take the bottom-right one.
    line(painter, rect.topLeft(), rect.topRight(), topLeft);
    line(painter, rect.topLeft(), rect.bottomLeft(), topLeft);
    line(painter, rect.bottomLeft(), rect.bottomRight(), bottomRight);
    line(painter, rect.topRight(), rect.bottomRight(), bottomRight);
}

void DrawLoweredLine(QPainter& painter, QPoint from, QPoint to, bool horizontal)
{
    const QPoint step = horizontal ? QPoint(0, 1) : QPoint(1, 0);
    line(painter, from, to, ToQColor(clBtnShadow));
    line(painter, from + step, to + step, ToQColor(clBtnHighlight));
}

}  // namespace pf
