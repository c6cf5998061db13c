#pragma once
#include "core/Api.h"
#include "reportkit/ReportPaginator.h"
#include "reportkit/ReportRows.h"

#include <QFont>
#include <QFontMetricsF>
#include <QSizeF>

#include <array>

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
    // One of the page's fonts with what placing a text in it takes: its metrics, the advance of
    // every Windows-1252 character and the kerning of the characters of numbers, dates and codes,
    // so that the width of most texts is a sum rather than a second shaping (the costliest part
    // of painting a page).
    struct Font {
        explicit Font(QFont f);
        // Width of a Windows-1252 text: exact when Exact(text), else without the kerning of its
        // letters (which mostly narrows a text).
        double Width(const std::string& cp1252) const;
        // Whether the text holds only characters of numbers, dates and codes, which fonts kern in
        // pairs (Liberation Sans kerns "11"): then Width is what shaping gives.
        bool Exact(const std::string& cp1252) const;
        QFont font;
        QFontMetricsF metrics;
        std::array<double, 256> advance{};
        std::array<signed char, 256> plain{};  // its place in kern, or -1
        std::array<std::array<double, 16>, 16> kern{};
    };
    void use(QPainter& p, const Font& f) const;
    void paintHeader(QPainter& p, int page) const;
    void paintLine(QPainter& p, const ReportPaginator::Line& line, double y) const;
    void paintTotals(QPainter& p, double y, double h, const std::string& label, std::size_t group, bool grand) const;
    void cell(QPainter& p, double x, double y, double w, double h, const std::string& text, bool right) const;

    const ReportRows& rows_;
    const ReportPaginator& pages_;
    ReportHeader header_;
    QSizeF size_;
    std::vector<double> x_, w_;  // per visible column
    Font text_, bold_, title_;
    mutable const Font* current_ = nullptr;  // the font the painter was last given
};

}  // namespace pf
