#pragma once
#include "core/Api.h"
#include "reportkit/ReportPaginator.h"
#include "reportkit/ReportRows.h"

#include <QFont>
#include <QSizeF>

#include <string>
#include <utility>
#include <vector>

class QPainter;
class QPageLayout;

namespace pf {

// What a report's pages say above the rows (Windows-1252 texts).
struct ReportHeader {
    std::string title;
    std::string screenCode;
    std::string reportCode;
    std::string issued;  // date and time of issue
    std::vector<std::pair<std::string, std::string>> criteria;  // caption, value
    std::string rowOne, rowMany;  // what one row is called, "devolução" / "devoluções"
    std::string noRows;           // what the one page of a report without rows says

    // "1 devolução", "12 devoluções".
    std::string Count(std::size_t rows) const { return std::to_string(rows) + " " + (rows == 1 ? rowOne : rowMany); }
};

// Paints the pages of a laid-out report. Units are tenths of a point, from the top left corner
// of the printable area; BeginPaint sets a painter up for them.
class PF_API ReportPainter {
public:
    ReportPainter(const ReportRows& rows, const ReportPaginator& pages, ReportHeader header, QSizeF printable);

    // Pages that can be painted now: every page whose lines are all laid out.
    int PageCount() const { return pages_.PageCount(); }
    // "page n of m" shows m once the whole report is laid out.
    void PaintPage(QPainter& painter, int page) const;
    const ReportHeader& Header() const { return header_; }

    // The printable area of a page layout in report units.
    static QSizeF PrintableSize(const QPageLayout& layout);
    // Scales the painter from device pixels of dpi to report units.
    static void BeginPaint(QPainter& painter, double dpi);

private:
    void paintHeader(QPainter& p, int page) const;
    void paintLine(QPainter& p, const ReportPaginator::Line& line, double y) const;
    void paintTotals(QPainter& p, double y, double h, const std::string& label, std::size_t group, bool grand) const;
    void cell(QPainter& p, double x, double y, double w, double h, const std::string& text, bool right) const;

    const ReportRows& rows_;
    const ReportPaginator& pages_;
    ReportHeader header_;
    QSizeF size_;
    std::vector<double> x_, w_;  // per visible column
    QFont text_, bold_, title_;
};

}  // namespace pf
