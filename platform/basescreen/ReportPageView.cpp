/*
 * Shows one page of a report on a white sheet and offers the same page as text to a screen reader.
 * The document, page and zoom set from outside decide the widget's size and what paintEvent draws;
 * the document is borrowed and must outlive its use here. PageViewAccessible reads that same state
 * through the view and gets the text from ReportPageText, keeping it until the page or the page
 * count changes.
 */
#include "basescreen/ReportPageView.h"

#include "basescreen/ReportPageText.h"
#include "reportkit/ReportDocument.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>

namespace pf {
namespace {
constexpr int kGap = 12;  // around the sheet

// What a screen reader gets of the page: "Página 3 de 8" as its name and the page's text, read
// from how the page is painted, through the text interface.
class PageViewAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit PageViewAccessible(ReportPageView* view) : QAccessibleWidget(view, QAccessible::Document) {}

    // The cast to the second base adjusts the pointer. Returning plain this as void* would hand Qt
    // the wrong address for the text interface.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) return view().AccessibleName();
        return QAccessibleWidget::text(t);
    }

    // The end is exclusive: start 3 and end 8 give the five characters 3 to 7.
    QString text(int start, int end) const override { return pageText().mid(start, end - start); }
    int characterCount() const override { return static_cast<int>(pageText().size()); }
    // Read only, without a caret or a selection of its own.
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* start, int* end) const override
    {
        *start = *end = offset;
        return {};
    }

private:
    const ReportPageView& view() const { return *static_cast<const ReportPageView*>(widget()); }
    // Painted anew only when another page is shown or more pages are laid out.
    const QString& pageText() const
    {
        const ReportDocument* document = view().Document();
        const int pages = document ? document->PageCount() : 0;
        // A page not laid out yet gives an empty text, which is kept too. The page count is part
        // of the test so that the text is read again once layout reaches that page.
        if (view().Page() != page_ || pages != pages_) {
            page_ = view().Page();
            pages_ = pages;
            text_ = document ? ReportPageText(*document, page_) : QString();
        }
        return text_;
    }
    mutable int page_ = -1;
    // No page count is -1, so the first request reads the page.
    mutable int pages_ = -1;
    mutable QString text_;
};

QAccessibleInterface* pageViewAccessible(const QString&, QObject* object)
{
    // ReportPageView does not declare Q_OBJECT, so the class name Qt passes cannot identify it and
    // the dynamic type decides. Null lets Qt go on looking for another interface.
    if (auto* view = dynamic_cast<ReportPageView*>(object)) return new PageViewAccessible(view);
    return nullptr;
}

}  // namespace

ReportPageView::ReportPageView(QWidget* parent) : QWidget(parent)
{
    // A static local, so the factory is installed with the first view and not again for later
    // ones.
    static const bool factory = (QAccessible::installFactory(pageViewAccessible), true);
    (void)factory;
    setObjectName(QStringLiteral("pageView"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Dark);
}

void ReportPageView::SetDocument(const ReportDocument* document)
{
    document_ = document;
    page_ = 0;
    updateGeometry();
    // A scroll area that is not told to resize its widget leaves it at its own size, so the view
    // has to resize itself for the scroll bars to follow.
    resize(sizeHint());
    update();
}

void ReportPageView::SetPage(int page)
{
    // Taken unchecked: ReportPreview::ShowPage clamps it, and paintEvent leaves the sheet blank
    // for a page past the last.
    page_ = page;
    update();
    if (QAccessible::isActive()) {
        // The name contains the page number, so a page change is a name change to a screen reader.
        QAccessibleEvent named(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&named);
    }
}

QString ReportPageView::AccessibleName() const
{
    const int pages = document_ ? std::max(1, document_->PageCount()) : 1;
    QString name = QString::fromUtf8("Página %1 de %2").arg(page_ + 1).arg(pages);
    if (document_ && !document_->Done()) name += QString::fromUtf8(" (paginando)");
    return name;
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
    // At 96 dpi a sheet of 595 by 842 points becomes about 793 by 1123 pixels.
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
    // The zoom goes into the resolution instead of scaling the painter: 96 dpi at zoom 1.5 paints
    // at 144.
    const double dpi = logicalDpiX() * zoom_;
    const QRectF printable = document_->PageLayout().paintRect(QPageLayout::Point);
    // PaintPage draws from the corner of the printable area, not of the sheet. A margin of 36
    // points at 144 dpi moves the origin 72 pixels in.
    p.translate(paper.topLeft() + printable.topLeft() * (dpi / 72.0));
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    document_->PaintPage(p, page_, dpi);
}

}  // namespace pf
