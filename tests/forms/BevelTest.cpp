// What bevels and panel borders draw, pixel by pixel: 'L' the light edge, 'D' the dark one,
// '.' the background.
#include "forms/Bevel.h"
#include "forms/Colors.h"
#include "forms/Panel.h"
#include "GuiTest.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Turns a rendered widget into text, so that a case can state its picture as rows and a failure
// prints both pictures.
class BevelTest : public dgx::test::GuiTest {
protected:
    // The widget drawn over a background of neither edge's colour, as rows of letters.
    static std::string Drawn(QWidget& widget, int width, int height)
    {
        widget.resize(width, height);
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::blue);
        // DrawChildren alone leaves out the widget's window background, so pixels it does not
        // paint keep the blue fill.
        widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        const QRgb light = pf::ToQColor(pf::clBtnHighlight).rgb();
        const QRgb dark = pf::ToQColor(pf::clBtnShadow).rgb();
        std::string rows;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const QRgb c = image.pixel(x, y);
                // Any colour but the two edges becomes '.', so a dot does not prove that a pixel
                // was left unpainted.
                rows += c == light ? 'L' : c == dark ? 'D' : '.';
            }
            // Each row ends in a newline, the last one too: 7 by 5 pixels make 40 characters.
            rows += '\n';
        }
        return rows;
    }
};

TEST_F(BevelTest, ShapesDrawTheirLoweredEdgesAndNothingElse)
{
    // The edges span 6 by 4 pixels of the 7 by 5 widget, so the last column and row stay
    // background. bsFrame is a lowered 5 by 3 box and a raised one set one pixel right and down;
    // where the two cross, both are light.
    const struct {
        pf::TBevelShape shape;
        const char* drawn;
    } cases[] = {
        {pf::TBevelShape::bsBox,
         "DDDDDL.\n"
         "D....L.\n"
         "D....L.\n"
         "LLLLLL.\n"
         ".......\n"},
        {pf::TBevelShape::bsFrame,
         "DDDDL..\n"
         "DLLLLD.\n"
         "LLLLLD.\n"
         ".DDDDD.\n"
         ".......\n"},
        {pf::TBevelShape::bsTopLine,
         "DDDDDD.\n"
         "LLLLLL.\n"
         ".......\n"
         ".......\n"
         ".......\n"},
        {pf::TBevelShape::bsBottomLine,
         ".......\n"
         ".......\n"
         "DDDDDD.\n"
         "LLLLLL.\n"
         ".......\n"},
        {pf::TBevelShape::bsLeftLine,
         "DL.....\n"
         "DL.....\n"
         "DL.....\n"
         "DL.....\n"
         ".......\n"},
        {pf::TBevelShape::bsRightLine,
         "....DL.\n"
         "....DL.\n"
         "....DL.\n"
         "....DL.\n"
         ".......\n"},
        {pf::TBevelShape::bsSpacer,
         ".......\n"
         ".......\n"
         ".......\n"
         ".......\n"
         ".......\n"},
    };
    // The trace names the failing shape by its enum number, and a new bevel each time keeps one
    // case from affecting the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.shape));
        pf::TBevel bevel;
        bevel.SetShape(c.shape);
        EXPECT_EQ(Drawn(bevel, 7, 5), c.drawn);
    }
}

TEST_F(BevelTest, APanelDrawsItsBevelOrNothing)
{
    // The right and bottom edges take the corners they share with the top and left ones: a raised
    // top row ends in D, a lowered one in L.
    const struct {
        pf::TBevelCut cut;
        const char* drawn;
    } cases[] = {
        {pf::TBevelCut::bvRaised,
         "LLLLLD.\n"
         "L....D.\n"
         "L....D.\n"
         "DDDDDD.\n"
         ".......\n"},
        {pf::TBevelCut::bvLowered,
         "DDDDDL.\n"
         "D....L.\n"
         "D....L.\n"
         "LLLLLL.\n"
         ".......\n"},
        {pf::TBevelCut::bvNone,
         ".......\n"
         ".......\n"
         ".......\n"
         ".......\n"
         ".......\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.cut));
        pf::TPanel panel;
        // Only the outer bevel is set, the rest stays as a new panel has it. The bvNone case thus
        // also shows that nothing else in such a panel draws in an edge colour.
        panel.SetBevelOuter(c.cut);
        EXPECT_EQ(Drawn(panel, 7, 5), c.drawn);
    }
}

}  // namespace
