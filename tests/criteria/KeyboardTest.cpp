// The screen readable where it is disabled.
#include "CriteriaFixture.h"

#include "forms/Contrast.h"

#include <QImage>

#include <algorithm>
#include <map>

namespace dgx::test {
namespace {

using KeyboardTest = CriteriaTest;

TEST_F(KeyboardTest, TheDisabledBranchNameIsReadableOnItsBackground)
{
    Enter(pf::Variant(), [&](TfrmDevGerRel& f) {
        ASSERT_FALSE(f.edtNmFilial->Text().empty());
        EXPECT_FALSE(f.edtNmFilial->Widget()->isEnabled());
        const QImage image = f.edtNmFilial->Widget()->grab().toImage();
        // The field's background is its commonest colour inside the frame; the text's colour is
        // the one that stands out most from it, where a stroke covers a whole pixel.
        std::map<QRgb, int> counts;
        for (int y = 3; y < image.height() - 3; ++y)
            for (int x = 3; x < image.width() - 3; ++x) ++counts[image.pixel(x, y)];
        const QColor background = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                                      return a.second < b.second;
                                  })->first;
        double strongest = 1.0;
        int inked = 0;
        for (const auto& [rgb, n] : counts) {
            const double ratio = pf::ContrastRatio(QColor(rgb), background);
            strongest = std::max(strongest, ratio);
            if (ratio >= pf::kReadableContrast) inked += n;
        }
        EXPECT_GE(strongest, pf::kReadableContrast) << "background " << background.name().toStdString();
        EXPECT_GT(inked, 20) << "the text, not a stray pixel, reaches the contrast";
    });
}

}  // namespace
}  // namespace dgx::test
