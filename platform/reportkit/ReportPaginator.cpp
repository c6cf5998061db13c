/*
 * Breaks a report's rows into pages in one forward pass. Step compares each row with the one
 * before, closes and opens the groups that changed, and adds to the totals; addLine places each
 * line and starts a new page when it no longer fits. Lines hold only a kind, a level and a number,
 * so texts and sums are looked up when a page is painted. The position and the open groups are
 * kept between calls, which lets Step stop after any row.
 */
#include "reportkit/ReportPaginator.h"

#include "core/Cp1252.h"
#include "core/Exceptions.h"

namespace pf {

ReportPaginator::ReportPaginator(const ReportRows& rows, double pageHeight, double headerHeight)
    : rows_(rows), pageHeight_(pageHeight), headerHeight_(headerHeight), y_(headerHeight)
{
    for (std::size_t c = 0; c < rows.Columns().size(); ++c) {
        if (!rows.Columns()[c]->total) {
            slot_.push_back(-1);
            continue;
        }
        const FieldType type = rows.Data().Fields()[rows.ColumnField(c)].type;
        if (type != FieldType::Integer && type != FieldType::Float)
            throw Exception(cp("A coluna '") + rows.Columns()[c]->field +
                            cp("' da definição do relatório não é numérica e não pode ser totalizada."));
        // Numbers only the totalled columns: flags no, yes, no, yes give -1, 0, -1, 1 and two
        // slots, so the sums take no room for the others.
        slot_.push_back(static_cast<int>(slots_++));
    }
    grandTotals_.assign(slots_, 0.0);
}

double ReportPaginator::LineHeight(LineKind kind)
{
    switch (kind) {
    case LineKind::GroupHeader:
    case LineKind::GroupContinued: return ReportBands::kGroupHeader;
    case LineKind::GroupFooter: return ReportBands::kGroupFooter;
    case LineKind::GrandTotal: return ReportBands::kGrandTotal;
    case LineKind::NoRows: return ReportBands::kNoRows;
    case LineKind::Detail: break;
    }
    return ReportBands::kDetail;
}

std::size_t ReportPaginator::openAround(LineKind kind, std::size_t level) const
{
    switch (kind) {
    case LineKind::Detail: return rows_.GroupFieldCount();
    case LineKind::GroupFooter: return level + 1;  // its own group, and those around it
    case LineKind::GroupHeader: return level;      // the groups around the one it opens
    default: return 0;
    }
}

void ReportPaginator::addLine(LineKind kind, std::uint8_t level, std::uint32_t index, double keepWithNext)
{
    const double h = LineHeight(kind);
    // The first line of a page is placed whatever its height, so a break never leaves an empty
    // page behind. On a page of 8000 with y_ at 7800, a detail of 110 fits, but a group heading
    // needs 140 + 110 and moves on.
    const bool pageHasLines = lines_.size() > pageStarts_.back();
    if (pageHasLines && y_ + h + keepWithNext > pageHeight_) {
        pageStarts_.push_back(lines_.size());
        y_ = headerHeight_;
        for (std::size_t l = 0; l < openAround(kind, level); ++l) {
            lines_.push_back({LineKind::GroupContinued, static_cast<std::uint8_t>(l), open_[l]});
            y_ += ReportBands::kGroupHeader;
        }
    }
    lines_.push_back({kind, level, index});
    y_ += h;
}

void ReportPaginator::openGroup(std::size_t level)
{
    const auto number = static_cast<std::uint32_t>(groups_.size());
    groups_.push_back({static_cast<std::uint32_t>(pos_), 0});
    // One run of slots_ sums per group: with three slots, slot 1 of group 2 is at 2 * 3 + 1 = 7.
    groupTotals_.resize(groupTotals_.size() + slots_, 0.0);
    open_.resize(level + 1);
    open_[level] = number;
    // A heading never ends a page: it goes with the first row below it.
    addLine(LineKind::GroupHeader, static_cast<std::uint8_t>(level), number, ReportBands::kDetail);
}

void ReportPaginator::closeGroup(std::size_t level)
{
    addLine(LineKind::GroupFooter, static_cast<std::uint8_t>(level), open_[level]);
}

bool ReportPaginator::Step(std::size_t maxRows)
{
    if (done_) return true;
    const DataPacket& data = rows_.Data();
    const std::size_t levels = rows_.GroupFieldCount();
    for (std::size_t n = 0; n < maxRows && pos_ < rows_.Count(); ++n, ++pos_) {
        const std::size_t row = rows_.Row(pos_);
        // The outermost level whose key differs from the row before; levels means none, and the
        // first row opens them all. With two levels, a change in level 0 closes 1 then 0 and opens
        // 0 then 1, even if the inner key is the same. A key that returns later starts a new
        // group.
        std::size_t changed = pos_ == 0 ? 0 : levels;
        if (pos_ > 0) {
            const std::size_t prev = rows_.Row(pos_ - 1);
            for (std::size_t l = 0; l < levels && changed == levels; ++l)
                if (data.Text(row, rows_.GroupField(l)) != data.Text(prev, rows_.GroupField(l))) changed = l;
            for (std::size_t l = levels; l-- > changed;) closeGroup(l);
        }
        for (std::size_t l = changed; l < levels; ++l) openGroup(l);
        addLine(LineKind::Detail, 0, static_cast<std::uint32_t>(pos_));
        for (std::size_t l = 0; l < levels; ++l) ++groups_[open_[l]].rows;
        for (std::size_t c = 0; c < slot_.size(); ++c) {
            if (slot_[c] < 0 || data.IsNull(row, rows_.ColumnField(c))) continue;
            const double v = data.Number(row, rows_.ColumnField(c));
            grandTotals_[slot_[c]] += v;
            for (std::size_t l = 0; l < levels; ++l) groupTotals_[open_[l] * slots_ + slot_[c]] += v;
        }
    }
    if (pos_ < rows_.Count()) return false;
    if (rows_.Count() == 0) {
        addLine(LineKind::NoRows, 0, 0);
    } else {
        // Innermost first, as between rows; the last groups have no later row to close them.
        for (std::size_t l = levels; l-- > 0;) closeGroup(l);
        addLine(LineKind::GrandTotal, 0, 0);
    }
    done_ = true;
    return true;
}

int ReportPaginator::PageCount() const
{
    // Until the end, the last page may still gain lines and is not counted.
    return static_cast<int>(done_ ? pageStarts_.size() : pageStarts_.size() - 1);
}

std::pair<std::size_t, std::size_t> ReportPaginator::PageLines(int page) const
{
    const auto p = static_cast<std::size_t>(page);
    return {pageStarts_[p], p + 1 < pageStarts_.size() ? pageStarts_[p + 1] : lines_.size()};
}

double ReportPaginator::GroupTotal(std::size_t group, std::size_t column) const
{
    return slot_[column] < 0 ? 0.0 : groupTotals_[group * slots_ + slot_[column]];
}

double ReportPaginator::GrandTotal(std::size_t column) const
{
    return slot_[column] < 0 ? 0.0 : grandTotals_[slot_[column]];
}

}  // namespace pf
