#include "basescreen/ReportPageView.h"

#include "reportkit/ReportDocument.h"

#include <QPainter>

namespace pf {
namespace {
constexpr int kGap = 12;  // around the sheet
}

ReportPageView::ReportPageView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pageView"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Dark);
}

void ReportPageView::SetDocument(const ReportDocument* document)
{
    document_ = document;
    page_ = 0;
    updateGeometry();
    resize(sizeHint());
    update();
}

void ReportPageView::SetPage(int page)
{
    page_ = page;
    update();
}

void ReportPageView::SetZoom(double zoom)
{
    zoom_ = zoom;
    updateGeometry();
    resize(sizeHint());
    update();
}

QSizeF ReportPageView::PageSizeAtOne() const
{
    const QSizeF pt = document_ ? document_->PageLayout().fullRect(QPageLayout::Point).size() : QSizeF(595, 842);
    return pt * (logicalDpiX() / 72.0);
}

QSize ReportPageView::sizeHint() const
{
    return (PageSizeAtOne() * zoom_).toSize() + QSize(2 * kGap, 2 * kGap);
}

void ReportPageView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QSizeF sheet = PageSizeAtOne() * zoom_;
    const QRectF paper(kGap, kGap, sheet.width(), sheet.height());
    p.fillRect(paper.translated(3, 3), QColor(0, 0, 0, 80));
    p.fillRect(paper, Qt::white);
    if (!document_ || page_ >= document_->PageCount()) return;
    const double dpi = logicalDpiX() * zoom_;
    const QRectF printable = document_->PageLayout().paintRect(QPageLayout::Point);
    p.translate(paper.topLeft() + printable.topLeft() * (dpi / 72.0));
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    document_->PaintPage(p, page_, dpi);
}

}  // namespace pf
