#pragma once
#include "core/Api.h"
#include "reportkit/ReportRows.h"

#include <string>

namespace pf {

// Writes the report's rows for a spreadsheet: UTF-8 with a byte-order mark, a title row of the
// visible columns, then one row per report row in report order; fields separated by ';' and
// quoted when they hold ';', '"' or a line break; numbers with a decimal comma and no
// thousands separator, dates as dd/mm/yyyy. Throws pf::Exception naming the file that failed.
PF_API void WriteReportCsv(const ReportRows& rows, const std::string& path);

}  // namespace pf
