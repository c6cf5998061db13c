/*
 * Builds the chain from data to paper: rows feed a paginator, and a painter draws the pages it has
 * laid out. The constructor makes them in that order because each takes the ones before it. LayOut
 * or LayOutAll must have reached a page before PaintPage draws it; Print finishes the layout
 * itself.
 */
#include "reportkit/ReportDocument.h"

#include <QPagedPaintDevice>
#include <QPainter>

namespace pf {
namespace {

// Rows laid out per step while printing: small enough to report progress often.
constexpr std::size_t kPrintStep = 20000;

}  // namespace

ReportDocument::ReportDocument(ReportDefinition definition, std::shared_ptr<const DataPacket> data,
                               ReportHeader header, const QPageLayout& page)
    : definition_(std::move(definition)), data_(std::move(data)), page_(page)
{
    rows_ = std::make_unique<ReportRows>(definition_, *data_);
    const QSizeF printable = ReportPainter::PrintableSize(page_);
    // The criteria are counted here, before the next statement moves header away.
    pages_ = std::make_unique<ReportPaginator>(*rows_, printable.height(), ReportBands::Header(header.criteria.size()));
    painter_ = std::make_unique<ReportPainter>(*rows_, *pages_, std::move(header), printable);
}

ReportDocument::~ReportDocument() = default;

bool ReportDocument::LayOut(std::size_t rows) { return pages_->Step(rows); }

void ReportDocument::LayOutAll()
{
    while (!pages_->Step(kPrintStep)) {
    }
}

void ReportDocument::PaintPage(QPainter& painter, int page, double dpi) const
{
    painter.save();
    ReportPainter::BeginPaint(painter, dpi);
    painter_->PaintPage(painter, page);
    painter.restore();
}

bool ReportDocument::Print(QPagedPaintDevice& device, const std::function<bool(int, int)>& progress)
{
    LayOutAll();
    device.setPageLayout(page_);
    QPainter painter;
    if (!painter.begin(&device)) return false;
    const int pages = PageCount();
    for (int i = 0; i < pages; ++i) {
        // Painting begins on the device's first page, so three pages need two breaks.
        if (i > 0) device.newPage();
        PaintPage(painter, i, device.logicalDpiX());
        // progress is asked after the last page too, so a refusal there also returns false.
        if (progress && !progress(i + 1, pages)) {
            painter.end();
            return false;
        }
    }
    painter.end();
    return true;
}

}  // namespace pf
