#pragma once
#include "core/Api.h"
#include "core/DataPacket.h"
#include "reportkit/ReportDefinition.h"
#include "reportkit/ReportPainter.h"
#include "reportkit/ReportPaginator.h"
#include "reportkit/ReportRows.h"

#include <QPageLayout>

#include <functional>
#include <memory>

class QPagedPaintDevice;
class QPainter;

namespace pf {

// One report ready to be shown, printed or exported: its definition, its rows and their pages.
// Pages are laid out a step at a time (LayOut), so the first can be shown before the last
// exists.
class PF_API ReportDocument {
public:
    // Throws pf::Exception when the definition names a field the data lacks.
    ReportDocument(ReportDefinition definition, std::shared_ptr<const DataPacket> data, ReportHeader header,
                   const QPageLayout& page);
    ~ReportDocument();

    // Lays out up to rows more rows; true once every page is laid out.
    bool LayOut(std::size_t rows);
    void LayOutAll();
    bool Done() const { return pages_->Done(); }
    // Laid out rows of all, for progress.
    std::size_t RowsLaidOut() const { return pages_->RowsLaidOut(); }
    std::size_t RowCount() const { return rows_->Count(); }
    int PageCount() const { return pages_->PageCount(); }

    const QPageLayout& PageLayout() const { return page_; }
    const ReportDefinition& Definition() const { return definition_; }
    const ReportRows& Rows() const { return *rows_; }
    const std::shared_ptr<const DataPacket>& Data() const { return data_; }
    const ReportHeader& Header() const { return painter_->Header(); }

    // Paints a laid-out page; the painter's units must be device pixels of dpi, from the
    // printable area's corner.
    void PaintPage(QPainter& painter, int page, double dpi) const;
    // Lays out what is left and prints every page to device. progress(pagesDone, pages) is
    // asked after each page; returning false stops the printing. Returns false when stopped.
    bool Print(QPagedPaintDevice& device, const std::function<bool(int, int)>& progress = {});

private:
    ReportDefinition definition_;
    std::shared_ptr<const DataPacket> data_;
    QPageLayout page_;
    std::unique_ptr<ReportRows> rows_;
    std::unique_ptr<ReportPaginator> pages_;
    std::unique_ptr<ReportPainter> painter_;
};

}  // namespace pf
