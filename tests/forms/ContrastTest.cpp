// Contrast as WCAG 2 measures it, and the readable shade of a text colour.
#include "forms/Contrast.h"

#include <gtest/gtest.h>

namespace {

TEST(ContrastTest, RatiosOfKnownPairs)
{
    struct Case {
        QColor a, b;
        double ratio;
    };
    const Case cases[] = {
        {Qt::black, Qt::white, 21.0},
        {Qt::white, Qt::black, 21.0},
        {QColor(0x77, 0x77, 0x77), Qt::white, 4.48},  // the grey just short of AA on white
        {QColor(0x76, 0x76, 0x76), Qt::white, 4.54},
        {QColor(0xD4, 0xD0, 0xC8), QColor(0xD4, 0xD0, 0xC8), 1.0},
    };
    for (const Case& c : cases) EXPECT_NEAR(pf::ContrastRatio(c.a, c.b), c.ratio, 0.01) << c.a.name().toStdString();
}

TEST(ContrastTest, ReadableOnChangesATextOnlyAsFarAsItsBackgroundNeeds)
{
    struct Case {
        QColor text, background;
    };
    const Case cases[] = {
        {QColor(0x80, 0x80, 0x80), QColor(0xD4, 0xD0, 0xC8)},  // grey on the classic button face
        {QColor(0xBE, 0xBE, 0xBE), Qt::white},
        {QColor(0x50, 0x50, 0x50), QColor(0x20, 0x20, 0x20)},  // a dark desktop: lighter
        {QColor(0x80, 0x80, 0xC0), QColor(0xD4, 0xD0, 0xC8)},
        {QColor(0xC0, 0xC0, 0xC0), QColor(0x90, 0x90, 0x90)},  // lighter than its background: darkens past it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.name().toStdString() + " on " + c.background.name().toStdString());
        const QColor readable = pf::ReadableOn(c.text, c.background);
        EXPECT_GE(pf::ContrastRatio(readable, c.background), pf::kReadableContrast);
        EXPECT_LT(pf::ContrastRatio(readable, c.background), pf::kReadableContrast + 0.5) << "no further than needed";
        const bool lighter = pf::RelativeLuminance(readable) > pf::RelativeLuminance(c.text);
        EXPECT_EQ(lighter, pf::RelativeLuminance(c.background) < 0.18);
    }
    // Already readable: unchanged.
    EXPECT_EQ(pf::ReadableOn(Qt::black, QColor(0xD4, 0xD0, 0xC8)), QColor(Qt::black));
    EXPECT_EQ(pf::ReadableOn(QColor(0x76, 0x76, 0x76), Qt::white), QColor(0x76, 0x76, 0x76));
}

}  // namespace
