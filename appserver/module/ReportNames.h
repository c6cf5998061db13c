#pragma once
#include "database/Database.h"
#include "module/ReportCriteria.h"
#include "core/DataPacket.h"

#include <string>
#include <vector>

namespace appserver {

// The fields of the names packet: the parameter whose code is named (P_CDFILIAL,
// P_CDFILIPEDORC, P_CDCLIENTE or P_CDDEPTO), the code, its name.
const std::vector<pf::FieldDef>& CriteriaNameFields();

// A header shows the first few codes of a list; naming more would only lengthen the reply.
inline constexpr std::size_t kNamedListCodes = 100;

// The names of the codes the criteria choose, as a data packet of CriteriaNameFields: the
// branch, the ordering branch, the first kNamedListCodes clients and departments of their
// lists (departments of the report's branch), in that order, each code once. A code the
// database does not hold has no row. Lets the report's header name every code, also when the
// report has no rows. Throws DbError.
std::string CriteriaNamesPacket(Connection& db, const ReportCriteria& criteria);

}  // namespace appserver
