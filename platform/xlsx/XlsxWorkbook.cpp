/*
 * Writes a report as a workbook of three sheets: its rows, the totals of its groups, and its
 * criteria. The calls must come in order: the constructor opens the workbook on a temporary file,
 * WriteCells fills it through a Writer, and Pack closes it and puts the file in place. Inside the
 * Writer the rows go first, because that pass also gathers the groups that the second sheet lists.
 * A stop asked for by the progress callback comes back as false, while errors are thrown.
 */
#include "xlsx/XlsxWorkbook.h"

#include "core/Api.h"
#include "core/Cp1252.h"
#include "core/Exceptions.h"
#include "reportkit/ReportExport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace pf {
namespace {

[[noreturn]] void fail(const std::string& path, const std::string& why)
{
    throw Exception(cp("Não foi possível gravar a planilha em '") + path + "': " + why + ".");
}

// A sheet's name: at most 31 characters, none of []:*?/\ (the format's rules).
std::string sheetName(std::string name, const char* fallback)
{
    for (char& c : name)
        if (std::string_view("[]:*?/\\").find(c) != std::string_view::npos) c = ' ';
    if (name.empty()) name = cp(fallback);
    if (!name.empty()) name[0] = static_cast<char>(QChar::fromLatin1(name[0]).toUpper().toLatin1());
    // The cut is made on Windows-1252 text, one byte a character; after the conversion an accented
    // letter takes two bytes and could be split.
    return toUtf8(name.substr(0, 31));
}

// The cell formats shared by the sheets. They belong to the workbook, which frees them.
struct Formats {
    lxw_format* bold;
    lxw_format* integer;
    lxw_format* decimal;
    lxw_format* date;
    lxw_format* boldInteger;
    lxw_format* boldDecimal;
};

Formats makeFormats(lxw_workbook* wb)
{
    Formats f{};
    f.bold = workbook_add_format(wb);
    format_set_bold(f.bold);
    f.integer = workbook_add_format(wb);
    format_set_num_format(f.integer, "#,##0");
    f.decimal = workbook_add_format(wb);
    format_set_num_format(f.decimal, "#,##0.00");
    f.date = workbook_add_format(wb);
    format_set_num_format(f.date, "dd/mm/yyyy");
    f.boldInteger = workbook_add_format(wb);
    format_set_num_format(f.boldInteger, "#,##0");
    format_set_bold(f.boldInteger);
    f.boldDecimal = workbook_add_format(wb);
    format_set_num_format(f.boldDecimal, "#,##0.00");
    format_set_bold(f.boldDecimal);
    return f;
}

// Every type but Integer is shown with two decimals.
lxw_format* numberFormat(const Formats& f, FieldType type, bool bold)
{
    if (type == FieldType::Integer) return bold ? f.boldInteger : f.integer;
    return bold ? f.boldDecimal : f.decimal;
}

// The width of a column, in characters: its title or its widest value, within reason.
double widthOf(const ExportColumn& c, const FieldDef& def)
{
    // A text field of size 40 under a short title gives 41, one of size 200 is held to 50, and a
    // number titled "Valor" gets 14, since 5 + 2 is less.
    std::size_t chars = c.caption.size() + 2;
    if (c.type == FieldType::String) chars = std::max<std::size_t>(chars, static_cast<std::size_t>(def.size) + 1);
    else chars = std::max<std::size_t>(chars, c.type == FieldType::Date ? 11 : 14);
    return static_cast<double>(std::min<std::size_t>(chars, 50));
}

// A group of the report in the "Totais" sheet.
struct GroupTotal {
    // Index into the report's groups, 0 being the outermost.
    std::size_t level;
    // Position in the report of the group's first row, which supplies its value, code and name and
    // also its place in the sheet.
    std::size_t firstPos;
    std::size_t rows = 0;
    std::vector<double> sums;  // per total column
};

// Rows (or groups) written between two looks at the progress.
constexpr std::size_t kXlsxStep = 256;

// Fills one workbook, for a single call of Write: the gathered groups are not cleared afterwards.
// It keeps references to the rows, header, path and progress, so these must outlive it.
class Writer {
public:
    Writer(const ReportRows& rows, const ReportHeader& header, const std::string& path, lxw_workbook* wb,
           const ExportProgress& progress)
        : rows_(rows), header_(header), path_(path), wb_(wb), progress_(progress), f_(makeFormats(wb)),
          columns_(ExportColumns(rows))
    {
        // Field numbers are kept, not column positions; columnOf turns them into sheet columns.
        for (std::size_t c = 0; c < rows.Columns().size(); ++c)
            if (rows.Columns()[c]->total) totals_.push_back(rows.ColumnField(c));
    }

    // False when the progress said stop.
    bool Write()
    {
        // The three sheets are created before any is filled, which fixes their order in the
        // workbook.
        lxw_worksheet* data = add(sheetName(header_.rowMany, "Dados"));
        lxw_worksheet* totals = add(sheetName(cp("Totais"), "Totais"));
        lxw_worksheet* criteria = add(sheetName(cp("Critérios"), "Critérios"));
        if (!writeRows(data) || !writeGroupTotals(totals)) return false;
        writeCriteria(criteria);
        return true;
    }

private:
    bool goOn(std::size_t step, std::size_t done) const
    {
        // Step 0 asks too, so a stop can take effect before the first row. For 1000 rows the
        // callback runs at 0, 256, 512 and 768.
        return !progress_ || step % kXlsxStep != 0 || progress_(done, rows_.Count());
    }

    lxw_worksheet* add(const std::string& name)
    {
        lxw_worksheet* ws = workbook_add_worksheet(wb_, name.c_str());
        // The library returns null for a name it rejects, such as one already used in the
        // workbook.
        if (!ws) fail(path_, cp("a folha '") + fromUtf8Lossy(name) + cp("' não pôde ser criada"));
        return ws;
    }

    void check(lxw_error e)
    {
        if (e != LXW_NO_ERROR) fail(path_, lxw_strerror(e));
    }

    void text(lxw_worksheet* ws, lxw_row_t r, lxw_col_t c, std::string_view cp1252, lxw_format* f = nullptr)
    {
        check(worksheet_write_string(ws, r, c, toUtf8(cp1252).c_str(), f));
    }

    void value(lxw_worksheet* ws, lxw_row_t r, lxw_col_t c, const ExportColumn& col, std::size_t row)
    {
        const DataPacket& d = rows_.Data();
        // A null leaves the cell blank, so it is not taken for a zero or an empty text.
        if (d.IsNull(row, static_cast<std::size_t>(col.field))) return;
        switch (col.type) {
        case FieldType::String: text(ws, r, c, d.Text(row, static_cast<std::size_t>(col.field))); break;
        // The packet's number is written unchanged; only the format makes it show as a date.
        case FieldType::Date: check(worksheet_write_number(ws, r, c, d.Number(row, static_cast<std::size_t>(col.field)), f_.date)); break;
        default: check(worksheet_write_number(ws, r, c, d.Number(row, static_cast<std::size_t>(col.field)), numberFormat(f_, col.type, false)));
        }
    }

    // Closes the groups of level and below, as the report does where a group's value changes.
    void closeGroups(std::size_t level)
    {
        // Inner groups are moved out before the ones around them, so groups_ needs sorting before
        // it is written. Level 0 closes everything.
        while (open_.size() > level) {
            groups_.push_back(std::move(open_.back()));
            open_.pop_back();
        }
    }

    // Adds one row to its groups; rows must come in report order. Levels are compared from the
    // outside in, and the first that differs restarts itself and all inside it. With A/X open, a
    // row B/X differs at level 0, so both groups close and two new ones open, although X is the
    // same.
    void track(std::size_t pos)
    {
        const DataPacket& d = rows_.Data();
        const std::size_t row = rows_.Row(pos);
        for (std::size_t level = 0; level < rows_.Groups().size(); ++level) {
            const auto field = static_cast<std::size_t>(rows_.GroupField(level));
            // On the first row open_ is empty, so level 0 counts as changed and all levels are
            // opened.
            if (level < open_.size() &&
                d.Text(rows_.Row(open_[level].firstPos), field) == d.Text(row, field))
                continue;
            closeGroups(level);
            // closeGroups has left exactly level entries, so these pushes keep open_[l] as the
            // group of level l.
            for (std::size_t l = level; l < rows_.Groups().size(); ++l)
                open_.push_back({l, pos, 0, std::vector<double>(totals_.size(), 0.0)});
            break;
        }
        for (GroupTotal& g : open_) {
            // The row is counted even where its total fields are null; those nulls just add
            // nothing to the sums.
            ++g.rows;
            for (std::size_t t = 0; t < totals_.size(); ++t)
                if (!d.IsNull(row, static_cast<std::size_t>(totals_[t])))
                    g.sums[t] += d.Number(row, static_cast<std::size_t>(totals_[t]));
        }
    }

    // The workbook is in constant memory mode, where a row is flushed once a later one is begun.
    // Cells must therefore be written from the top down: titles, rows, then the total.
    bool writeRows(lxw_worksheet* ws)
    {
        const DataPacket& d = rows_.Data();
        for (std::size_t c = 0; c < columns_.size(); ++c) {
            text(ws, 0, static_cast<lxw_col_t>(c), columns_[c].caption, f_.bold);
            check(worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                                       widthOf(columns_[c], d.Fields()[static_cast<std::size_t>(columns_[c].field)]), nullptr));
        }
        grand_.assign(totals_.size(), 0.0);
        for (std::size_t pos = 0; pos < rows_.Count(); ++pos) {
            if (!goOn(pos, pos)) return false;
            // Sheet row 0 holds the titles, so position 0 goes to row 1.
            const auto r = static_cast<lxw_row_t>(pos + 1);
            for (std::size_t c = 0; c < columns_.size(); ++c) value(ws, r, static_cast<lxw_col_t>(c), columns_[c], rows_.Row(pos));
            track(pos);
            for (std::size_t t = 0; t < totals_.size(); ++t)
                if (!d.IsNull(rows_.Row(pos), static_cast<std::size_t>(totals_[t])))
                    grand_[t] += d.Number(rows_.Row(pos), static_cast<std::size_t>(totals_[t]));
        }
        // No change of value follows the last row, so the groups still open are closed here;
        // otherwise the last group of each level would not reach the totals sheet.
        closeGroups(0);
        const auto last = static_cast<lxw_row_t>(rows_.Count());
        worksheet_freeze_panes(ws, 1, 0);
        // With no rows, last is 0 and the range is stretched to row 1, so it still covers one row
        // below the titles.
        if (!columns_.empty())
            check(worksheet_autofilter(ws, 0, 0, std::max<lxw_row_t>(last, 1), static_cast<lxw_col_t>(columns_.size() - 1)));
        // The report's total, a row apart below the rows.
        const lxw_row_t totalRow = last + 2;
        // With 10 rows the data fills rows 1 to 10 counted from zero, row 11 stays blank and the
        // total is in row 12. The gap keeps it out of the filtered range.
        text(ws, totalRow, 0, cp("Total geral (") + header_.Count(rows_.Count()) + ")", f_.bold);
        for (std::size_t t = 0; t < totals_.size(); ++t) {
            const auto c = columnOf(totals_[t]);
            if (c < 0) continue;
            char from[32], to[32];
            lxw_rowcol_to_cell(from, 1, static_cast<lxw_col_t>(c));
            lxw_rowcol_to_cell(to, std::max<lxw_row_t>(last, 1), static_cast<lxw_col_t>(c));
            // SUBTOTAL with 9 sums only the rows the filter leaves showing, so the total follows
            // the user's filter. For 10 rows and the fourth column the formula is
            // =SUBTOTAL(9,D2:D11).
            const std::string formula = std::string("=SUBTOTAL(9,") + from + ":" + to + ")";
            // grand_ is stored as the formula's result, for programs that show the file without
            // recalculating.
            check(worksheet_write_formula_num(ws, totalRow, static_cast<lxw_col_t>(c), formula.c_str(),
                                              numberFormat(f_, columns_[static_cast<std::size_t>(c)].type, true), grand_[t]));
        }
        return true;
    }

    int columnOf(int field) const
    {
        for (std::size_t c = 0; c < columns_.size(); ++c)
            if (columns_[c].field == field) return static_cast<int>(c);
        return -1;
    }

    bool writeGroupTotals(lxw_worksheet* ws)
    {
        const DataPacket& d = rows_.Data();
        lxw_col_t c = 0;
        for (const char* title : {"Nível", "Código", "Nome", "Linhas"}) text(ws, 0, c++, cp(title), f_.bold);
        for (int field : totals_) text(ws, 0, c++, columns_[static_cast<std::size_t>(columnOf(field))].caption, f_.bold);
        check(worksheet_set_column(ws, 0, 0, 16, nullptr));
        check(worksheet_set_column(ws, 1, 1, 14, nullptr));
        check(worksheet_set_column(ws, 2, 2, 40, nullptr));
        // Covers the row count and the totals after it: with two totals, columns 3 to 5.
        check(worksheet_set_column(ws, 3, static_cast<lxw_col_t>(3 + totals_.size()), 14, nullptr));
        // In report order: a group before the groups inside it.
        std::stable_sort(groups_.begin(), groups_.end(), [](const GroupTotal& a, const GroupTotal& b) {
            // Nested groups can start at the same row; the lower level, the outer group, then goes
            // first.
            return a.firstPos != b.firstPos ? a.firstPos < b.firstPos : a.level < b.level;
        });
        lxw_row_t r = 1;
        for (const GroupTotal& g : groups_) {
            // The rows are all written by now, so the progress stays at the full count; the call
            // still gives the user a chance to stop.
            if (!goOn(r, rows_.Count())) return false;
            const std::size_t row = rows_.Row(g.firstPos);
            text(ws, r, 0, rows_.Groups()[g.level]->caption);
            text(ws, r, 1, d.Text(row, static_cast<std::size_t>(rows_.GroupField(g.level))));
            // A negative field number means the group has no name field, and the cell stays blank.
            if (const int name = rows_.GroupNameField(g.level); name >= 0) text(ws, r, 2, d.Text(row, static_cast<std::size_t>(name)));
            check(worksheet_write_number(ws, r, 3, static_cast<double>(g.rows), f_.integer));
            for (std::size_t t = 0; t < totals_.size(); ++t)
                check(worksheet_write_number(ws, r, static_cast<lxw_col_t>(4 + t), g.sums[t],
                                             numberFormat(f_, d.Fields()[static_cast<std::size_t>(totals_[t])].type, false)));
            ++r;
        }
        worksheet_freeze_panes(ws, 1, 0);
        return true;
    }

    void writeCriteria(lxw_worksheet* ws)
    {
        lxw_row_t r = 0;
        text(ws, r++, 0, header_.title, f_.bold);
        for (const auto& [caption, value] : header_.criteria) {
            text(ws, r, 0, caption);
            // r moves on only with the second cell, so that caption and value share a row.
            text(ws, r++, 1, value);
        }
        text(ws, r, 0, cp("Emitido em"));
        text(ws, r++, 1, header_.issued);
        text(ws, r, 0, cp("Tela"));
        text(ws, r++, 1, header_.screenCode);
        text(ws, r, 0, cp("Relatório"));
        text(ws, r++, 1, header_.reportCode);
        check(worksheet_set_column(ws, 0, 0, 22, nullptr));
        check(worksheet_set_column(ws, 1, 1, 80, nullptr));
    }

    const ReportRows& rows_;
    const ReportHeader& header_;
    const std::string& path_;
    lxw_workbook* wb_;
    const ExportProgress& progress_;
    Formats f_;
    std::vector<ExportColumn> columns_;
    std::vector<int> totals_;  // the fields of the total columns, in page order
    // Sums over the whole report, indexed like totals_.
    std::vector<double> grand_;
    // open_ holds the current group of each level, outermost first; groups_ holds the finished
    // ones.
    std::vector<GroupTotal> open_, groups_;
};

}  // namespace

// file_ and folder_ are built from path_, not from the parameter already moved from, so path_ must
// stay declared before them in the class.
ReportXlsxWorkbook::ReportXlsxWorkbook(const ReportRows& rows, ReportHeader header, std::string path)
    : rows_(rows), header_(std::move(header)), path_(std::move(path)),
      // The rename at the end replaces path in one step; a failure leaves the file that was there.
      file_(path_, cp("Não foi possível gravar a planilha em ")),
      folder_(QFile::encodeName(QFileInfo(toQString(path_)).absolutePath()).toStdString())
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;  // rows go to disk as they are written
    // Without ZIP64 a sheet whose XML reaches 4 GB could not be stored in the archive.
    options.use_zip64 = LXW_TRUE;
    // The library gets a pointer into folder_, a member, so the text lasts as long as the
    // workbook.
    options.tmpdir = folder_.data();
    workbook_ = workbook_new_opt(file_.Path().c_str(), &options);
    if (!workbook_) file_.Fail(cp("a planilha não pôde ser criada"));
}

ReportXlsxWorkbook::~ReportXlsxWorkbook()
{
    // Null once Pack has closed the workbook, which leaves nothing to free here.
    if (workbook_) {
        // Freed without packing, nothing more is written. The library frees a workbook without
        // closing the files in which its sheets keep their rows (removed from the folder when
        // made, they would hold their disk space until the program ends): closed here.
        lxw_worksheet* sheet;
        LXW_FOREACH_WORKSHEET(sheet, workbook_) {
            if (!sheet->optimize_tmpfile) continue;
            // Both pointers can name the same stream; clearing them leaves nothing that refers to
            // it once it is closed.
            if (sheet->file == sheet->optimize_tmpfile) sheet->file = nullptr;
            std::fclose(sheet->optimize_tmpfile);
            sheet->optimize_tmpfile = nullptr;
        }
        lxw_workbook_free(workbook_);
    }
}

bool ReportXlsxWorkbook::WriteCells(const ExportProgress& progress)
{
    // Stays false when the Writer is stopped or throws on the first call, and Pack then refuses to
    // go on.
    cellsWritten_ = Writer(rows_, header_, path_, workbook_, progress).Write();
    return cellsWritten_;
}

bool ReportXlsxWorkbook::Pack(const std::function<bool()>& keep)
{
    // A second Pack fails here as well, as the first has cleared workbook_.
    if (!cellsWritten_ || !workbook_) fail(path_, cp("a planilha não foi montada por inteiro"));
    const lxw_error e = workbook_close(workbook_);  // frees the workbook, whatever the outcome
    // Cleared before the error is looked at, because fail throws and the destructor would free the
    // workbook a second time.
    workbook_ = nullptr;
    if (e != LXW_NO_ERROR) fail(path_, lxw_strerror(e));
    // Asked when the file is complete but not yet in place: the last point at which the caller can
    // give up and keep the old file.
    if (keep && !keep()) return false;
    file_.Keep();
    return true;
}

}  // namespace pf

// What ReportXlsxFile looks up once the library is loaded.
extern "C" PF_API pf::ReportWorkbook* pf_open_report_workbook(const pf::ReportRows& rows, pf::ReportHeader header,
                                                              std::string path)
{
    // The caller owns the returned object and must keep rows alive as long as it, since only a
    // reference is held; header and path are moved in.
    return new pf::ReportXlsxWorkbook(rows, std::move(header), std::move(path));
}
