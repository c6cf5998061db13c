#pragma once
#include "core/Api.h"

#include <optional>
#include <string>

namespace pf {

// The folder where the report screens look for their definitions, from the client settings.
// Throws pf::Exception when the setting is wrong.
PF_API std::string ReportDirectory();

// The folder where "Salvar como" writes the user's copies of report definitions; created on
// demand. Throws pf::Exception when it cannot be created.
PF_API std::string UserReportDirectory();
// The same folder, not created: empty when the system gives the user no data folder.
PF_API std::string UserReportDirectoryPath();

// The report's definition as the user's editor saved it, when there is one.
PF_API std::optional<std::string> UserEditedDefinition(const std::string& code);
// The installed definition, in the report directory. Throws pf::Exception when the report
// directory setting is wrong.
PF_API std::optional<std::string> InstalledDefinition(const std::string& code);

// The definition of a report: the user's own copy (saved by the report editor) when there is
// one, otherwise the installed one. nullopt when neither exists; throws pf::Exception when the
// report directory setting is wrong.
PF_API std::optional<std::string> FindUserOrInstalledDefinition(const std::string& code);

// Whether two paths name the same existing file (links and "." resolved).
PF_API bool SameFile(const std::string& a, const std::string& b);

}  // namespace pf
