#pragma once
#include "core/Api.h"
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
// whole or not at all. Throws pf::Exception naming the file that failed.
PF_API void WriteReportCsv(const ReportRows& rows, const std::string& path);

}  // namespace pf
