#pragma once
#include "core/Api.h"
#include "reportkit/Params.h"

#include <QJsonArray>

#include <optional>
#include <string>
#include <vector>

namespace pf {

// One query parameter a report declares.
struct ReportParamDecl {
    std::string name;
    TFieldType type = TFieldType::ftString;
};

// A report definition as read from its file. The layout parts (columns, groups, sort) are kept
// as read, for the renderer that interprets them.
struct PF_API ReportDefinition {
    std::string code;
    std::string title;
    std::vector<ReportParamDecl> params;
    QJsonArray columns;
    QJsonArray groups;
    QJsonArray sort;
    std::string path;  // the file it came from

    // A parameter list with every declared parameter, each null.
    TParams MakeParams() const;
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

}  // namespace pf
