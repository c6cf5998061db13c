#pragma once
#include "core/Api.h"
#include "core/DataPacket.h"
#include "reportkit/ReportRows.h"

#include <functional>
#include <string>
#include <vector>

namespace pf {

// Asked now and then while an export works: done of total steps; returning false stops it,
// and the export then leaves no file behind.
using ExportProgress = std::function<bool(std::size_t done, std::size_t total)>;

// A column of an exported report (CSV, XLSX): a field of the rows with its title.
struct ExportColumn {
    int field;
    std::string caption;  // Windows-1252
    FieldType type;
};

// Every field of the rows, so that each row can be told apart and attributed outside the report:
// the group fields first (each level's code, then its name), then the definition's columns in
// their order, shown on the page or not, then any other field of the data. A field's title is
// the caption of the definition's column for it; a group field without a column takes its
// group's caption; any other field its own name.
PF_API std::vector<ExportColumn> ExportColumns(const ReportRows& rows);

// Whether a spreadsheet would run a text cell of this value as a formula when it opens a CSV:
// it begins with '=', '+', '-', '@', a tab or a carriage return.
PF_API bool LooksLikeFormula(std::string_view text);

}  // namespace pf
