#pragma once
#include "core/Api.h"
#include "reportkit/ReportDefinition.h"

#include <optional>
#include <string>
#include <vector>

namespace pf {

// A layout the report buttons can run: the report's definition, or one of the copies that
// "Salvar como" wrote to the user's folder.
struct ReportLayout {
    std::string path;     // the file; empty for a definition that is nowhere to be found
    std::string title;    // as the file gives it; empty when the file cannot be read
    bool copy = false;    // false: the report's definition
    bool edited = false;  // the definition as the user's editor saved it, not the installed one
    std::string fault;    // why a copy cannot be used, worded for the user; empty when it can
};

// The report's definition first, then the user's copies of the report by title. A copy that
// cannot be read is listed with its fault; a file that is another report's is left out.
PF_API std::vector<ReportLayout> ReportLayouts(const std::string& code);

// The copy the user last chose for the report, or nullopt for the report's definition. The
// choice is kept for the user in ~/.config/dgx51200/layout.ini, one entry per report code, as
// the copy's file name: the copies stay in the user's folder. A remembered copy that is gone is
// forgotten, and said: throws pf::Exception naming it and what to do.
PF_API std::optional<std::string> ChosenReportCopy(const std::string& code);
// Remembers a copy's path as the user's choice for the report; empty: the report's definition.
PF_API void ChooseReportLayout(const std::string& code, const std::string& copyPath);

// Reads a copy for use. Throws pf::Exception when it cannot be read or is another report's,
// worded as a copy that the user chose, with what to do.
PF_API ReportDefinition LoadReportCopy(const std::string& path, const std::string& code);

}  // namespace pf
