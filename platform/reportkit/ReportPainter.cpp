/*
 * Draws one laid-out page in units of a tenth of a point, which BeginPaint scales to the device.
 * PaintPage draws the header, then walks the page's lines, moving down by the same heights the
 * paginator used, so both agree on where the page ends. Text goes through cell, which fits it to
 * its box using the font last given to use. Font keeps a width per Windows-1252 byte, so that cell
 * can often do without measuring through Qt.
 */
#include "reportkit/ReportPainter.h"

#include "core/Cp1252.h"
#include "reportkit/ReportFormat.h"


#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>

namespace pf {
namespace {

// 720 units to the inch: a 20 mm column is about 567 units wide.
constexpr double kUnitsPerMm = 720.0 / 25.4;
constexpr double kPad = 15;

// Sizes are in pixels because one unit is one pixel to the scaled painter: 80 is 8 points. Without
// hinting, widths measured at this size hold better at the device's resolution.
QFont font(int pixels, bool bold)
{
    QFont f(QStringLiteral("Liberation Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

bool numeric(const DataPacket& d, int field)
{
    const FieldType t = d.Fields()[field].type;
    return t == FieldType::Integer || t == FieldType::Float;
}

}  // namespace

ReportPainter::ReportPainter(const ReportRows& rows, const ReportPaginator& pages, ReportHeader header, QSizeF printable)
    : rows_(rows), pages_(pages), header_(std::move(header)), size_(printable), text_(font(80, false)),
      bold_(font(80, true)), title_(font(130, true))
{
    double total = 0;
    for (const ReportColumn* c : rows.Columns()) total += c->widthMm * kUnitsPerMm;
    // Columns wider than the page are narrowed together rather than cut off.
    const double scale = total > size_.width() ? size_.width() / total : 1.0;
    double x = 0;
    for (const ReportColumn* c : rows.Columns()) {
        x_.push_back(x);
        w_.push_back(c->widthMm * kUnitsPerMm * scale);
        x += w_.back();
    }
}

QSizeF ReportPainter::PrintableSize(const QPageLayout& layout)
{
    return layout.paintRect(QPageLayout::Point).size() * 10.0;
}

// At 600 dpi the scale is 0.83, so 720 units cover 600 pixels, one inch.
void ReportPainter::BeginPaint(QPainter& painter, double dpi) { painter.scale(dpi / 720.0, dpi / 720.0); }

ReportPainter::Font::Font(QFont f) : font(std::move(f)), metrics(font)
{
    for (int b = 0; b < 256; ++b) {
        const QString ch = toQString(std::string(1, static_cast<char>(b)));
        advance[static_cast<std::size_t>(b)] = ch.size() == 1 ? metrics.horizontalAdvance(ch[0]) : metrics.horizontalAdvance(ch);
    }
    // Places in kPlain, 0 to 14; -1 marks a byte whose kerning is not kept.
    plain.fill(-1);
    static constexpr std::string_view kPlain = "0123456789.,-/ ";
    static_assert(kPlain.size() <= 16);
    for (std::size_t i = 0; i < kPlain.size(); ++i) plain[static_cast<unsigned char>(kPlain[i])] = static_cast<signed char>(i);
    for (std::size_t i = 0; i < kPlain.size(); ++i)
        for (std::size_t j = 0; j < kPlain.size(); ++j) {
            const std::string pair{kPlain[i], kPlain[j]};
            // What the pair gains or loses against its two separate widths: 44 and 44 apart but 86
            // together gives -2.
            kern[i][j] = metrics.horizontalAdvance(toQString(pair)) - advance[static_cast<unsigned char>(kPlain[i])] -
                         advance[static_cast<unsigned char>(kPlain[j])];
        }
}

double ReportPainter::Font::Width(const std::string& cp1252) const
{
    double w = 0;
    int previous = -1;
    for (char c : cp1252) {
        const auto b = static_cast<unsigned char>(c);
        w += advance[b];
        // Both neighbours must be plain: in "1a2" no correction is added, as the letter sets
        // previous to -1.
        if (previous >= 0 && plain[b] >= 0) w += kern[static_cast<std::size_t>(previous)][static_cast<std::size_t>(plain[b])];
        previous = plain[b];
    }
    return w;
}

bool ReportPainter::Font::Exact(const std::string& cp1252) const
{
    for (char c : cp1252)
        if (plain[static_cast<unsigned char>(c)] < 0) return false;
    return true;
}

void ReportPainter::use(QPainter& p, const Font& f) const
{
    p.setFont(f.font);
    // cell measures with this font, so a font set on the painter directly would put its texts out
    // of place.
    current_ = &f;
}

void ReportPainter::cell(QPainter& p, double x, double y, double w, double h, const std::string& text, bool right) const
{
    const Font& f = current_ ? *current_ : text_;
    const double room = w - 2 * kPad;
    // One line, as the cell has room for one.
    QString shown = toQString(text);
    if (text.find_first_of("\r\n") != std::string::npos) shown.replace(u'\n', u' ').replace(u'\r', u' ');
    // Kerning and joined letters mostly narrow a text; the margin covers the rare pair a font
    // widens. A text that may not fit, or whose exact width places it, is measured.
    const bool exact = f.Exact(text);
    double width = f.Width(text);
    // With a room of 970, a left-aligned text summed at 900 is drawn unmeasured, as 918 still
    // fits; one at 960 could reach 979 and is measured. A right-aligned text needs its true width
    // to end at the edge.
    if (!exact && (right || width * 1.02 > room)) {
        width = f.metrics.horizontalAdvance(shown);
        if (width > room) {
            shown = f.metrics.elidedText(shown, Qt::ElideRight, room);
            // The shortened text is narrower, and left is worked out from this width.
            width = f.metrics.horizontalAdvance(shown);
        }
    } else if (exact && width > room) {
        shown = f.metrics.elidedText(shown, Qt::ElideRight, room);
        width = f.metrics.horizontalAdvance(shown);
    }
    const double left = right ? x + kPad + room - width : x + kPad;
    // Centres the font's height in the cell: with h 110, ascent 72 and descent 17, the baseline is
    // 10.5 + 72 = 82.5 below y.
    const double baseline = y + (h - (f.metrics.ascent() + f.metrics.descent())) / 2 + f.metrics.ascent();
    p.drawText(QPointF(left, baseline), shown);
}

void ReportPainter::paintHeader(QPainter& p, int page) const
{
    const double w = size_.width();
    use(p, title_);
    cell(p, 0, 0, w * 0.75, 170, header_.title, false);
    use(p, text_);
    // The page total is unknown while layout goes on, so early pages show dots in its place.
    const std::string of = pages_.Done() ? std::to_string(pages_.PageCount()) : std::string("...");
    cell(p, w * 0.75, 0, w * 0.25, 170, cp("Página ") + std::to_string(page + 1) + " de " + of, true);
    cell(p, 0, 170, w / 2, 120, "Tela " + header_.screenCode + cp("    Relatório ") + header_.reportCode, false);
    cell(p, w / 2, 170, w / 2, 120, cp("Emitido em ") + header_.issued, true);
    // The steps from here must add up to ReportBands::Header, where the lines start: two criteria
    // give 290 + 220 + 60 + 140 = 710. A change to one needs the same change in the other.
    double y = 290;
    for (const auto& [caption, value] : header_.criteria) {
        use(p, bold_);
        cell(p, 0, y, 1400, 110, caption + ":", false);
        use(p, text_);
        cell(p, 1400, y, w - 1400, 110, value, false);
        y += 110;
    }
    y += 30;
    p.drawLine(QPointF(0, y), QPointF(w, y));
    y += 30;
    use(p, bold_);
    const DataPacket& d = rows_.Data();
    for (std::size_t c = 0; c < rows_.Columns().size(); ++c)
        cell(p, x_[c], y, w_[c], 140, rows_.Columns()[c]->caption, numeric(d, rows_.ColumnField(c)));
    p.drawLine(QPointF(0, y + 140), QPointF(w, y + 140));
}

void ReportPainter::paintTotals(QPainter& p, double y, double h, const std::string& label, std::size_t group,
                                bool grand) const
{
    use(p, bold_);
    // The label gets the room up to the first totalled column, so it does not run under a sum;
    // without one it gets the full width.
    double labelEnd = size_.width();
    for (std::size_t c = 0; c < w_.size(); ++c)
        if (pages_.IsTotal(c)) {
            labelEnd = x_[c];
            break;
        }
    cell(p, 0, y, labelEnd, h, label, false);
    const DataPacket& d = rows_.Data();
    for (std::size_t c = 0; c < w_.size(); ++c) {
        if (!pages_.IsTotal(c)) continue;
        const double v = grand ? pages_.GrandTotal(c) : pages_.GroupTotal(group, c);
        cell(p, x_[c], y, w_[c], h, FormatReportNumber(v, d.Fields()[rows_.ColumnField(c)].type), true);
    }
    use(p, text_);
}

void ReportPainter::paintLine(QPainter& p, const ReportPaginator::Line& line, double y) const
{
    const DataPacket& d = rows_.Data();
    using K = ReportPaginator::LineKind;
    const auto& groups = rows_.Groups();
    switch (line.kind) {
    case K::Detail: {
        const std::size_t row = rows_.Row(line.index);
        for (std::size_t c = 0; c < w_.size(); ++c)
            cell(p, x_[c], y, w_[c], ReportBands::kDetail, FormatReportValue(d, row, rows_.ColumnField(c)),
                 numeric(d, rows_.ColumnField(c)));
        return;
    }
    case K::GroupHeader:
    case K::GroupContinued: {
        // The group's first row supplies its key and name, on continued headings too, though that
        // row is on an earlier page.
        const std::size_t row = rows_.Row(pages_.GroupAt(line.index).firstPos);
        std::string text = groups[line.level]->caption + ": " + FormatReportValue(d, row, rows_.GroupField(line.level));
        if (rows_.GroupNameField(line.level) >= 0)
            text += " - " + FormatReportValue(d, row, rows_.GroupNameField(line.level));
        if (line.kind == K::GroupContinued) text += cp(" (continuação)");
        use(p, bold_);
        cell(p, line.level * 150.0, y, size_.width() - line.level * 150.0, ReportBands::kGroupHeader, text, false);
        use(p, text_);
        return;
    }
    case K::GroupFooter: {
        // The count and sums are complete here, because the paginator adds a footer only after the
        // group's last row.
        const auto& g = pages_.GroupAt(line.index);
        const std::string key = FormatReportValue(d, rows_.Row(g.firstPos), rows_.GroupField(line.level));
        paintTotals(p, y, ReportBands::kGroupFooter,
                    "Total de " + groups[line.level]->caption + " " + key + " (" + header_.Count(g.rows) + ")", line.index,
                    false);
        return;
    }
    case K::GrandTotal:
        // The rule and its gap take 20 of the band's 160, so the sums get 140 and the line keeps
        // the height the paginator counted.
        p.drawLine(QPointF(0, y + 20), QPointF(size_.width(), y + 20));
        paintTotals(p, y + 20, ReportBands::kGrandTotal - 20,
                    "Total geral (" + header_.Count(rows_.Count()) + ")", 0, true);
        return;
    case K::NoRows:
        use(p, bold_);
        cell(p, 0, y, size_.width(), ReportBands::kNoRows,
             header_.noRows, false);
        use(p, text_);
        return;
    }
}

void ReportPainter::PaintPage(QPainter& p, int page) const
{
    p.save();
    p.setPen(Qt::black);
    paintHeader(p, page);
    use(p, text_);
    double y = ReportBands::Header(header_.criteria.size());
    const auto [first, end] = pages_.PageLines(page);
    for (std::size_t i = first; i < end; ++i) {
        const auto& line = pages_.LineAt(i);
        paintLine(p, line, y);
        y += ReportPaginator::LineHeight(line.kind);
    }
    p.restore();
}

}  // namespace pf
