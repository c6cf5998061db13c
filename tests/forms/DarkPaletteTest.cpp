// A dark desktop palette gives a dark screen whose texts, the layout's fixed colours among them,
// can be read: contrast measured on the rendered pixels.
#include "FormsTestSupport.h"

#include "forms/Colors.h"
#include "forms/Contrast.h"
#include "forms/Label.h"

#include <QPalette>

using namespace forms_test;

namespace {

// Renders a small form under a dark application palette and measures the colours that reach the
// screen. The fixture swaps this palette in before a test and puts the old one back after it. One
// group of tests compares toolkit colours with palette roles directly. The other grabs the shown
// form, takes the pixel of strongest contrast in a control's rectangle and holds it against the
// readable thresholds. The two Disabled colours must be set last, because setColor without a group
// writes to all groups and would turn them white again.
QPalette DarkPalette()
{
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    p.setColor(QPalette::WindowText, Qt::white);
    p.setColor(QPalette::Base, QColor(0x2A, 0x2A, 0x2A));
    p.setColor(QPalette::AlternateBase, QColor(0x42, 0x42, 0x42));
    p.setColor(QPalette::Text, Qt::white);
    p.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    p.setColor(QPalette::ButtonText, Qt::white);
    p.setColor(QPalette::ToolTipBase, QColor(0x40, 0x40, 0x30));
    p.setColor(QPalette::ToolTipText, Qt::white);
    p.setColor(QPalette::Highlight, QColor(0x2A, 0x82, 0xDA));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Light, QColor(0x50, 0x50, 0x50));
    p.setColor(QPalette::Midlight, QColor(0x45, 0x45, 0x45));
    p.setColor(QPalette::Dark, QColor(0x23, 0x23, 0x23));
    p.setColor(QPalette::Mid, QColor(0x2C, 0x2C, 0x2C));
    p.setColor(QPalette::Shadow, QColor(0x14, 0x14, 0x14));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x7F, 0x7F, 0x7F));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x7F, 0x7F, 0x7F));
    return p;
}

// The highest contrast any pixel of the image has against the one at its corner (the background
// the text is drawn on), and that pixel.
std::pair<double, QColor> StrongestAgainstCorner(const QImage& image)
{
    // The corner pixel has to be plain background; if a glyph reached it, the ratios would be
    // measured against the text colour instead.
    const QColor background = image.pixelColor(0, 0);
    // A ratio of 1.0 is that of two equal colours, so an image with no text drawn on it returns
    // 1.0 and the background itself.
    std::pair<double, QColor> best{1.0, background};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Smoothed glyph edges blend text and background and so have less contrast than the
            // core of a stroke; the maximum therefore picks out the text colour itself.
            if (const double r = pf::ContrastRatio(c, background); r > best.first) best = {r, c};
        }
    return best;
}

const char* kLayout = R"({
  "object": "frmEscuro", "Caption": "Devolução", "BorderStyle": "bsSingle", "Color": "clBtnFace",
  "ClientWidth": 300, "ClientHeight": 120, "Left": 10, "Top": 10,
  "children": [
    {"object": "lblTexto", "class": "TLabel", "Caption": "Data inicial", "Left": 8, "Top": 8,
     "Width": 120, "Height": 16, "ParentFont": false,
     "Font": {"Name": "MS Sans Serif", "Height": -13, "Color": "clWindowText", "Style": ["fsBold"]}},
    {"object": "lblAzul", "class": "TLabel", "Caption": "Data válida", "Left": 8, "Top": 40,
     "Width": 120, "Height": 16, "ParentFont": false,
     "Font": {"Name": "MS Sans Serif", "Height": -13, "Color": "clBlue", "Style": ["fsBold"]}},
    {"object": "medInfo", "class": "TMaskEdit", "Left": 150, "Top": 8, "Width": 80, "Height": 21,
     "Color": "clInfoBk", "TabOrder": 0}
  ]
})";

// A control as the user sees it on its form, the form's background behind it.
QImage Seen(pf::TForm* form, const QWidget* widget)
{
    // mapTo turns the widget's own origin into form coordinates, so the rectangle is right for
    // nested controls too.
    return form->grab(QRect(widget->mapTo(form, QPoint()), widget->size())).toImage();
}

class DarkPaletteTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        saved_ = QApplication::palette();
        // Set before a test creates its form, so that the form is built under the dark palette.
        QApplication::setPalette(DarkPalette());
    }
    void TearDown() override
    {
        // The base TearDown destroys the forms first, so the palette change that follows no longer
        // reaches them.
        GuiTest::TearDown();
        QApplication::setPalette(saved_);
    }
    QPalette saved_;
};

TEST_F(DarkPaletteTest, SystemColoursAreThePalettesRoles)
{
    const QPalette dark = DarkPalette();
    struct Case {
        pf::TColor color;
        QColor expected;
    };
    // A disabled colour comes from the Disabled group: clGrayText has to be 7F7F7F, not the white
    // that WindowText has in the other groups.
    const Case cases[] = {
        {pf::clWindow, dark.color(QPalette::Base)},
        {pf::clWindowText, dark.color(QPalette::Text)},
        {pf::clBtnFace, dark.color(QPalette::Button)},
        {pf::clBtnText, dark.color(QPalette::ButtonText)},
        {pf::clInfoBk, dark.color(QPalette::ToolTipBase)},
        {pf::clInfoText, dark.color(QPalette::ToolTipText)},
        {pf::clInactiveCaptionText, dark.color(QPalette::Button)},
        {pf::clHighlight, dark.color(QPalette::Highlight)},
        {pf::clGrayText, dark.color(QPalette::Disabled, QPalette::WindowText)},
    };
    for (const Case& c : cases) EXPECT_EQ(pf::ToQColor(c.color), c.expected) << std::hex << c.color;
    // A fixed colour stays what it is, and is only shaded where it is drawn.
    EXPECT_EQ(pf::ToQColor(pf::clBlue), QColor(0, 0, 0xFF));
}

TEST_F(DarkPaletteTest, ALightPaletteKeepsTheClassicScheme)
{
    // Undoes the dark palette of SetUp, so the colours below are those under the palette the
    // application had before the test.
    QApplication::setPalette(saved_);
    EXPECT_EQ(pf::ToQColor(pf::clBtnFace), QColor(0xD4, 0xD0, 0xC8));
    EXPECT_EQ(pf::ToQColor(pf::clInfoBk), QColor(0xFF, 0xFF, 0xE1));
    // Pure blue on white has a ratio of about 8.6, well above what reading needs.
    EXPECT_EQ(pf::ToQColorOn(pf::clBlue, Qt::white), QColor(0, 0, 0xFF)) << "already readable: unchanged";
}

TEST_F(DarkPaletteTest, TheScreenIsDarkAndItsTextsReadable)
{
    LoggingForm* form = Create({WriteLayout("dark.json", kLayout)});
    ASSERT_NE(form, nullptr);
    ShowActive(form);
    const QImage whole = form->grab().toImage();
    // The controls end at x 230 and y 56 of a 300 by 120 client area, so this pixel shows bare
    // form. The dark face 353535 has a lightness of about 0.21, the classic D4D0C8 about 0.81.
    EXPECT_LT(whole.pixelColor(whole.width() - 2, whole.height() - 2).lightnessF(), 0.3) << "a dark form";

    auto* text = form->Find<pf::TLabel>("lblTexto");
    const auto [textContrast, textColour] = StrongestAgainstCorner(Seen(form, text->Widget()));
    EXPECT_GE(textContrast, pf::kReadableContrast) << textColour.name().toStdString();

    auto* blue = form->Find<pf::TLabel>("lblAzul");
    const auto [blueContrast, blueColour] = StrongestAgainstCorner(Seen(form, blue->Widget()));
    // Unshaded 0000FF on the 353535 face reaches a ratio of only about 1.4, so this passes through
    // the shading done when the label is drawn.
    EXPECT_GE(blueContrast, pf::kFixedColourContrast) << blueColour.name().toStdString();
    // Still blue: a lighter shade of it, not a grey or another hue.
    EXPECT_GT(blueColour.blue(), blueColour.red() + 40) << blueColour.name().toStdString();
    // In a grey all three channels are equal, so the margin of 40 over both red and green rules
    // out a text faded to grey.
    EXPECT_GT(blueColour.blue(), blueColour.green() + 40) << blueColour.name().toStdString();

    auto* info = form->Find<pf::TControl>("medInfo");
    const QImage field = Seen(form, info->Widget());
    // Near the right end at half height, inside the frame of the empty field. The palette's 404030
    // has a lightness of about 0.22; the classic FFFFE1 would give 0.94.
    EXPECT_LT(field.pixelColor(field.width() - 4, field.height() / 2).lightnessF(), 0.35)
        << "the hint yellow of a light desktop turns to the palette's own";
}

}  // namespace
