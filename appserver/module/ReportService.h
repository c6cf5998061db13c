#pragma once
#include "database/Database.h"
#include "network/PieceSender.h"
#include "core/Wire.h"

namespace appserver {

// The report method of DGX51200.rdmDevolucao:
//   GetRelDevolucao(reportCode: text, params: [[name, value], ...], order: [[field, descending], ...]
//                   [, parts: [text, ...]])
// answers [true, data packet] with the returns that match the report's criteria, or
// [false, message] when the report code, a parameter or a sort key is refused. A client that
// lists kNamesPart in parts gets [true, data packet, names packet] (CriteriaNamesPacket); the
// reply of a client that sends three arguments is as it always was.
inline constexpr const char* kReportMethod = "GetRelDevolucao";
inline constexpr const char* kNamesPart = "nomes";

// The report codes whose data this method gives.
inline constexpr const char* kReturnsReportCode = "DGX512";

// Answers one call of the report method over db. Wrong argument counts or kinds are a failed
// response; a DbError passes to the caller, which owns the connection. Given pieces, a long
// packet of rows goes out in pieces while it is read, and the response returned ends them
// (packetRows), carrying the names packet after them when the client asked for it.
pf::wire::Response CallReport(Connection& db, const pf::wire::CallRequest& call, const PieceSender* pieces = nullptr);

}  // namespace appserver
