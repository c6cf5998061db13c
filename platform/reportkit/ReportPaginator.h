#pragma once
#include "core/Api.h"
#include "reportkit/ReportRows.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace pf {

// The heights of a report page's bands, in tenths of a point.
struct PF_API ReportBands {
    static constexpr double kDetail = 110, kGroupHeader = 140, kGroupFooter = 130, kGrandTotal = 160,
                            kNoRows = 160;
    // The page header: title, codes and issue, one line per criterion, the column titles.
    static double Header(std::size_t criteria) { return 170 + 120 + 110.0 * static_cast<double>(criteria) + 60 + 140; }
};

// Lays the report's rows out in pages, a step at a time, so that the first pages can be shown
// while the rest are being laid out. A page is a run of lines: group headings, detail rows,
// group totals and the report's total. A page that begins inside groups begins with their
// headings again, marked as continued, so that its rows never lose their place. Memory: a few
// bytes per line, a few per group.
class PF_API ReportPaginator {
public:
    enum class LineKind : std::uint8_t { GroupHeader, GroupContinued, Detail, GroupFooter, GrandTotal, NoRows };
    struct Line {
        LineKind kind;
        std::uint8_t level;   // of a group heading or total
        std::uint32_t index;  // report position of a detail row; group number of a heading or total
    };
    struct Group {
        std::uint32_t firstPos = 0;
        std::uint32_t rows = 0;
    };

    static double LineHeight(LineKind kind);

    // pageHeight: the printable height; headerHeight: what the page header takes of it.
    // Throws pf::Exception for a total on a column that is not a number.
    ReportPaginator(const ReportRows& rows, double pageHeight, double headerHeight);

    // Lays out up to maxRows more rows. Returns true once the whole report is laid out.
    bool Step(std::size_t maxRows);
    bool Done() const { return done_; }
    std::size_t RowsLaidOut() const { return pos_; }

    // Pages whose lines are all known; every page once Done().
    int PageCount() const;
    std::pair<std::size_t, std::size_t> PageLines(int page) const;  // [first, end) line
    const Line& LineAt(std::size_t i) const { return lines_[i]; }

    const Group& GroupAt(std::size_t group) const { return groups_[group]; }
    // Sums of a visible column (ReportRows::Columns index) marked as total; 0 for the others.
    double GroupTotal(std::size_t group, std::size_t column) const;
    double GrandTotal(std::size_t column) const;
    bool IsTotal(std::size_t column) const { return slot_[column] >= 0; }

private:
    void addLine(LineKind kind, std::uint8_t level, std::uint32_t index, double keepWithNext = 0);
    // How many levels of groups a line of this kind and level lies within.
    std::size_t openAround(LineKind kind, std::size_t level) const;
    void openGroup(std::size_t level);
    void closeGroup(std::size_t level);

    const ReportRows& rows_;
    double pageHeight_, headerHeight_;
    std::vector<int> slot_;  // per visible column: its place among the totals, or -1
    std::size_t slots_ = 0;
    std::vector<Line> lines_;
    std::vector<std::size_t> pageStarts_{0};
    std::vector<Group> groups_;
    std::vector<double> groupTotals_;  // groups × slots
    std::vector<double> grandTotals_;
    std::vector<std::uint32_t> open_;  // the open group of each level
    double y_;
    std::size_t pos_ = 0;
    bool done_ = false;
};

}  // namespace pf
