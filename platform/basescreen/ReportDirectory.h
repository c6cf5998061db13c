#pragma once
#include "core/Api.h"

#include <string>

namespace pf {

// The folder where the report screens look for their definitions, from the client settings.
// Throws pf::Exception when the setting is wrong.
PF_API std::string ReportDirectory();

// The folder where "Salvar como" writes the user's copies of report definitions; created on
// demand. Throws pf::Exception when it cannot be created.
PF_API std::string UserReportDirectory();

}  // namespace pf
