/*
 * Reads a page's text by painting it onto a device that has no pixels. ReportPageText gives
 * ReportDocument::PaintPage a QPainter on a TextDevice, and Qt passes the drawing calls to that
 * device's TextCollector, which drops shapes and images and stores text items with their
 * positions. The stored pieces are then sorted and joined into lines, so the order in which the
 * page paints them matters only for pieces at the same place.
 */
#include "basescreen/ReportPageText.h"

#include "reportkit/ReportDocument.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <vector>

namespace pf {
namespace {

// One device pixel is one point, so the positions collected are in points.
constexpr int kDpi = 72;

struct Piece {
    QPointF at;
    QString text;
};

// Keeps where each text is drawn and draws nothing: painting a page only to read it.
class TextCollector : public QPaintEngine {
public:
    // Claiming all features keeps QPainter from emulating what an engine lacks, so the text
    // arrives here as text.
    TextCollector() : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override
    {
        // Text positions arrive in the painter's own coordinates. Without the current transform,
        // pieces painted under different translations would seem to share a place.
        if (state.state() & QPaintEngine::DirtyTransform) transform_ = state.transform();
    }
    // Qt's defaults draw each shape through another: every one must be drawn here as nothing.
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawLines(const QLine*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawRects(const QRect*, int) override {}
    void drawRects(const QRectF*, int) override {}
    void drawPoints(const QPoint*, int) override {}
    void drawPoints(const QPointF*, int) override {}
    void drawEllipse(const QRect&) override {}
    void drawEllipse(const QRectF&) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        const QString text = item.text();
        // Blank pieces are dropped, as they would add empty columns to a line.
        if (!text.trimmed().isEmpty()) pieces.push_back({transform_.map(p), text});
    }
    Type type() const override { return QPaintEngine::User; }

    std::vector<Piece> pieces;

private:
    QTransform transform_;
};

class TextDevice : public QPaintDevice {
public:
    // Qt asks for the engine through a const method, hence the mutable member.
    QPaintEngine* paintEngine() const override { return &engine; }
    mutable TextCollector engine;

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return 595;
        case PdmHeight: return 842;
        case PdmWidthMM: return 210;
        case PdmHeightMM: return 297;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return kDpi;
        case PdmDepth: return 32;
        case PdmNumColors: return 0x7fffffff;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
        default: return 0;
        }
    }
};

}  // namespace

QString ReportPageText(const ReportDocument& document, int page)
{
    if (page < 0 || page >= document.PageCount()) return {};
    TextDevice device;
    {
        QPainter painter(&device);
        document.PaintPage(painter, page, kDpi);
    }
    std::vector<Piece>& pieces = device.engine.pieces;
    // Pieces of one line stand on the same baseline, to the point.
    auto line = [](const Piece& p) { return std::lround(p.at.y()); };
    std::stable_sort(pieces.begin(), pieces.end(), [&](const Piece& a, const Piece& b) {
        return line(a) != line(b) ? line(a) < line(b) : a.at.x() < b.at.x();
    });
    QStringList lines;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const QString text = pieces[i].text.trimmed();
        // "Total" at x 40 and "12,00" at x 300 on one baseline become "Total", a tab and "12,00".
        if (i > 0 && line(pieces[i]) == line(pieces[i - 1])) lines.back() += QLatin1Char('\t') + text;
        else lines << text;
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace pf
