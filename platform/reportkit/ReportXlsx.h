#pragma once
#include "core/Api.h"
#include "reportkit/ReportPainter.h"
#include "reportkit/ReportRows.h"

#include <string>

namespace pf {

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

}  // namespace pf
