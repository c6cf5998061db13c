#pragma once
#include "core/Api.h"
#include "reportkit/ReportExport.h"
#include "reportkit/ReportPainter.h"
#include "reportkit/ReportRows.h"

#include <functional>
#include <memory>
#include <string>

namespace pf {

class ReportWorkbook;

// Writes the report as an XLSX workbook (libxlsxwriter):
// - the rows' sheet (named after what a row is called, "Devoluções"): a title row of every
//   field (ExportColumns), frozen, with an autofilter, then one row per report row in report
//   order; texts and codes as text cells (codes keep their leading zeros), quantities and
//   values as numbers in the format of the page ("#,##0", "#,##0.00"), dates as date cells;
//   below the rows the report's total, as SUBTOTAL formulas stored with their result, so that
//   a reader that does not calculate still sees the figure, and a filter narrows it;
// - "Totais": one row per group (level, code, name, rows, and each total column);
// - "Critérios": the title, each criterion of the header, the issue time, screen and report.
// The file appears whole or not at all: it is built in a temporary file of the same folder and
// renamed over path at the end. Throws pf::Exception naming the file that failed.
PF_API void WriteReportXlsx(const ReportRows& rows, const ReportHeader& header, const std::string& path);

// The same workbook in two steps, for a window that shows progress and may be cancelled: the
// cells, which can be stopped between rows, then the packing, which libxlsxwriter does whole in
// workbook_close() (most of the time of a large report) and which nothing can stop. Only the
// first step reads the rows and the header, so the second may run where nobody waits for it,
// after the report is gone. The steps may run on another thread than the one that made the
// object, one after the other.
class PF_API ReportXlsxFile {
public:
    // Starts the workbook in a temporary file of path's folder. Throws pf::Exception naming path.
    ReportXlsxFile(const ReportRows& rows, ReportHeader header, std::string path);
    // A workbook that was not kept is discarded, its temporary file removed.
    ~ReportXlsxFile();
    ReportXlsxFile(const ReportXlsxFile&) = delete;
    ReportXlsxFile& operator=(const ReportXlsxFile&) = delete;

    // Step one: every cell of the three sheets. progress (rows written of all) is asked every few
    // hundred rows; when it says stop, false is returned and the workbook can only be discarded.
    bool WriteCells(const ExportProgress& progress = {});
    // Step two, after a complete step one: packs the file, then renames it over path if keep
    // (asked once, when the packed file is ready) says so, or removes it. Returns whether the
    // file was kept. Throws pf::Exception naming the file that failed.
    bool Pack(const std::function<bool()>& keep = {});

private:
    // Made by the library that writes workbooks, loaded with the first one.
    std::unique_ptr<ReportWorkbook> workbook_;
};

}  // namespace pf
