#pragma once
#include "database/Database.h"
#include "core/Wire.h"

namespace appserver {

// The report method of DGX51200.rdmDevolucao:
//   GetRelDevolucao(reportCode: text, params: [[name, value], ...], order: [[field, descending], ...])
// answers [true, data packet] with the returns that match the report's criteria, or
// [false, message] when the report code, a parameter or a sort key is refused.
inline constexpr const char* kReportMethod = "GetRelDevolucao";

// The report codes whose data this method gives.
inline constexpr const char* kReturnsReportCode = "DGX512";

// Answers one call of the report method over db. Wrong argument counts or kinds are a failed
// response; a DbError passes to the caller, which owns the connection.
pf::wire::Response CallReport(Connection& db, const pf::wire::CallRequest& call);

}  // namespace appserver
