#pragma once
#include "core/Api.h"
#include "reportkit/Params.h"

#include <QJsonObject>

#include <optional>
#include <string>
#include <vector>

namespace pf {

// One query parameter a report declares.
struct ReportParamDecl {
    std::string name;
    TFieldType type = TFieldType::ftString;
};

// A column of the report's rows: the data field it shows, its title, width on the page and
// whether its values are summed in the group and report totals.
struct ReportColumn {
    std::string field;
    std::string caption;
    double widthMm = 20;
    bool visible = true;
    bool total = false;
};

// A grouping level: rows with the same value of field are kept together under a heading that
// shows the caption, the value and the value of nameField; sortBy orders the groups.
struct ReportGroup {
    std::string field;
    std::string nameField;
    std::string sortBy;
    std::string caption;
};

struct ReportSort {
    std::string field;
    bool descending = false;
};

// One line of the criteria printed in the report's header. A value criterion shows one
// parameter; a range shows from..to, a list the codes; each shows "Todos" when its flag is "T".
// codeField and nameField name the data fields that give a code's name.
struct ReportCriterion {
    enum class Kind { Value, Range, List };
    Kind kind = Kind::Value;
    std::string caption;
    std::string param;  // Value and List
    std::string from, to;  // Range
    std::string flag;
    std::string codeField, nameField;
};

// Where the report's data comes from: a method of a server object of the application server.
struct ReportSource {
    std::string serverName;
    std::string method;
};

// A report definition as read from its file.
struct PF_API ReportDefinition {
    std::string code;
    std::string title;
    std::vector<ReportParamDecl> params;
    ReportSource source;
    std::vector<ReportCriterion> criteria;
    std::vector<ReportColumn> columns;
    std::vector<ReportGroup> groups;
    std::vector<ReportSort> sort;
    std::string rowOne, rowMany;  // what a row is called, one and many
    std::string emptyText;        // what a report without rows says
    std::string path;  // the file it came from

    // A parameter list with every declared parameter, each null.
    TParams MakeParams() const;
    // The order of the rows: each group's sortBy and field, then the sort keys.
    std::vector<ReportSort> RowOrder() const;
};

// Whether a report code may name a definition file: letters, digits, '_' and '-' only, so
// that a code can never reach outside the report directory.
PF_API bool IsValidReportCode(const std::string& code);

// "<dir>/<code>.json". Throws pf::Exception for a code that IsValidReportCode refuses.
PF_API std::string ReportDefinitionPath(const std::string& dir, const std::string& code);

// The path of the report's definition when that file exists and is readable.
PF_API std::optional<std::string> FindReportDefinition(const std::string& dir, const std::string& code);

// Reads and checks a definition file. Throws pf::Exception naming the file and the fault.
PF_API ReportDefinition LoadReportDefinition(const std::string& path);

// The definition as its file holds it.
PF_API QJsonObject ReportDefinitionJson(const ReportDefinition& definition);
// Writes the definition to path whole or not at all. Throws pf::Exception naming the file.
PF_API void SaveReportDefinition(const ReportDefinition& definition, const std::string& path);

}  // namespace pf
