#pragma once
#include "core/Api.h"
#include "core/DataPacket.h"
#include "reportkit/Params.h"
#include "reportkit/ReportDefinition.h"

#include <string>
#include <utility>
#include <vector>

namespace pf {

// The criteria lines of the report's header as the user chose them (Windows-1252): a value
// with its name when the data has it, a range "from a to", a list of codes with their names,
// or "Todos" when the criterion's flag lifts it.
PF_API std::vector<std::pair<std::string, std::string>> DescribeCriteria(const ReportDefinition& definition,
                                                                  const TParams& params, const DataPacket& data);

}  // namespace pf
