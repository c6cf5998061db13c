#include "forms/Contrast.h"

#include <algorithm>
#include <cmath>

namespace pf {
namespace {

double linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

QColor mix(const QColor& from, const QColor& to, double t)
{
    auto at = [t](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * t)); };
    return QColor(at(from.red(), to.red()), at(from.green(), to.green()), at(from.blue(), to.blue()));
}

}  // namespace

double RelativeLuminance(const QColor& color)
{
    const QColor c = color.toRgb();
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

double ContrastRatio(const QColor& a, const QColor& b)
{
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(const QColor& text, const QColor& background, double contrast)
{
    if (ContrastRatio(text, background) >= contrast) return text;
    // Black reaches a higher contrast on a background lighter than about 18% luminance.
    const QColor towards = ContrastRatio(Qt::black, background) >= ContrastRatio(Qt::white, background)
                               ? QColor(Qt::black)
                               : QColor(Qt::white);
    // Along the mix the contrast may first fall (a text lighter than the background darkening
    // past it), but once a step reaches the contrast every later one does: the first that does,
    // the least change, is found by halving. Every control's colours pass here as a screen opens.
    int low = 0, high = 100;  // low never reaches it; high does, or is the colour it heads for
    while (high - low > 1) {
        const int step = (low + high) / 2;
        if (ContrastRatio(mix(text, towards, step / 100.0), background) >= contrast) high = step;
        else low = step;
    }
    return high == 100 ? towards : mix(text, towards, high / 100.0);
}

}  // namespace pf
