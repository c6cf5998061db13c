#pragma once
#include <QRect>

class QPainter;

namespace pf {

// Draws the two-colour edges of the classic 3D look: lowered is shadow on top and left,
// highlight on bottom and right; raised the other way round.
void DrawBevelFrame(QPainter& painter, QRect rect, bool raised);
// A lowered line: shadow, then highlight below it (horizontal) or to its right.
void DrawLoweredLine(QPainter& painter, QPoint from, QPoint to, bool horizontal);

}  // namespace pf
