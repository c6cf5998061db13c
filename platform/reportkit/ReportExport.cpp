/*
 * Chooses the columns of an export and spots texts a spreadsheet would take for formulas.
 * ExportColumns offers group fields, then columns, then the remaining fields, and the first offer
 * of a field fixes its place and title.
 */
#include "reportkit/ReportExport.h"

#include "core/Cp1252.h"

#include <algorithm>

namespace pf {

std::vector<ExportColumn> ExportColumns(const ReportRows& rows)
{
    const ReportDefinition& def = rows.Definition();
    const DataPacket& data = rows.Data();
    std::vector<ExportColumn> out;
    auto captionOf = [&](const std::string& field, const std::string& fallback) {
        for (const ReportColumn& c : def.columns)
            if (c.field == field) return c.caption;
        return fallback;
    };
    auto add = [&](int field, const std::string& fallback) {
        // A negative index stands for a field that is not there, such as the name field of a group
        // without one.
        if (field < 0) return;
        // A group field that is also a column stays at the front, once.
        if (std::any_of(out.begin(), out.end(), [&](const ExportColumn& c) { return c.field == field; })) return;
        const FieldDef& f = data.Fields()[static_cast<std::size_t>(field)];
        out.push_back({field, captionOf(f.name, fallback), f.type});
    };
    for (std::size_t level = 0; level < rows.Groups().size(); ++level) {
        const ReportGroup& g = *rows.Groups()[level];
        add(rows.GroupField(level), g.caption);
        add(rows.GroupNameField(level), g.caption + cp(" (nome)"));
    }
    for (const ReportColumn& c : def.columns) add(rows.Field(c.field), c.field);
    for (std::size_t f = 0; f < data.Fields().size(); ++f) add(static_cast<int>(f), data.Fields()[f].name);
    return out;
}

bool LooksLikeFormula(std::string_view text)
{
    // front() on an empty view is undefined, so the empty test comes first.
    return !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}

}  // namespace pf
