#include "forms/BevelPainter.h"

#include "forms/Colors.h"

#include <QPainter>

namespace pf {

void DrawBevelFrame(QPainter& painter, QRect rect, bool raised, int width)
{
    const QColor light = ToQColor(clBtnHighlight);
    const QColor dark = ToQColor(clBtnShadow);
    const QColor& topLeft = raised ? light : dark;
    const QColor& bottomRight = raised ? dark : light;
    for (int i = 0; i < width && rect.width() > 1 && rect.height() > 1; ++i) {
        painter.setPen(topLeft);
        painter.drawLine(rect.topLeft(), rect.topRight());
        painter.drawLine(rect.topLeft(), rect.bottomLeft());
        painter.setPen(bottomRight);
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
        painter.drawLine(rect.topRight(), rect.bottomRight());
        rect.adjust(1, 1, -1, -1);
    }
}

void DrawBevelLine(QPainter& painter, QPoint from, QPoint to, bool raised, bool horizontal)
{
    const QPoint step = horizontal ? QPoint(0, 1) : QPoint(1, 0);
    painter.setPen(ToQColor(raised ? clBtnHighlight : clBtnShadow));
    painter.drawLine(from, to);
    painter.setPen(ToQColor(raised ? clBtnShadow : clBtnHighlight));
    painter.drawLine(from + step, to + step);
}

}  // namespace pf
