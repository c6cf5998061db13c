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

// The definition of a report: the user's own copy (saved by the report editor) when there is
// one, otherwise the installed one. nullopt when neither exists; throws pf::Exception when the
// report directory setting is wrong.
PF_API std::optional<std::string> FindUserOrInstalledDefinition(const std::string& code);

}  // namespace pf
