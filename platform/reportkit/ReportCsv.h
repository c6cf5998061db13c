#pragma once
#include "core/Api.h"
#include "reportkit/ReportExport.h"
#include "reportkit/ReportRows.h"

#include <string>

namespace pf {

// Writes the report's rows for a spreadsheet: UTF-8 with a byte-order mark, a title row of every
// field (ExportColumns: the group fields first, then the definition's columns), then one row per
// report row in report order; fields separated by ';' and quoted when they hold ';', '"' or a
// line break; numbers with a decimal comma and no thousands separator, dates as dd/mm/yyyy.
// A CSV cannot type a cell: codes are the plain text they are, and a spreadsheet may read
// "0001" as the number 1 (the XLSX export keeps them as text). A text a spreadsheet would run as
// a formula ("=HYPERLINK(...)") gets a leading "'", in text fields only. The file is written
// whole or not at all: in a temporary file of the same folder, renamed over path at the end.
// progress is asked every thousand rows (rows written of all); when it says stop, nothing is
// left behind and false is returned. Throws pf::Exception naming the file that failed.
PF_API bool WriteReportCsv(const ReportRows& rows, const std::string& path, const ExportProgress& progress = {});

}  // namespace pf
