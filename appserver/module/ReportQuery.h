#pragma once
#include "database/Database.h"
#include "module/PieceStream.h"
#include "module/ReportCriteria.h"
#include "core/DataPacket.h"

#include <string>
#include <vector>

namespace appserver {

// One key of the report's order: a field of the report's rows, ascending or descending.
struct SortKey {
    std::string field;
    bool descending = false;
};

// The fields of a row of the returns report, in packet order: the return with its branch,
// client and department names, its quantity and value.
const std::vector<pf::FieldDef>& ReturnsReportFields();

// Reads the order the client asks for ([[field, descending], ...]). Only fields of the
// report's own list pass; anything else throws pf::Exception with a message for the user.
std::vector<SortKey> ReadSortKeys(const std::vector<pf::Variant>& keys);

// Lists longer than this are matched on the server rather than bound one code per
// parameter, keeping every query far below the databases' parameter limits.
inline constexpr std::size_t kMaxBoundCodes = 1000;

// The returns that match the criteria, in the order asked (then by branch and budget
// number), as a data packet of ReturnsReportFields; with pieces, a packet that grows past
// kPieceBytes goes in pieces while the rest of its rows are read. Throws DbError, pf::Exception
// for data that does not fit the packet, or ReplyTooLarge.
EncodedRows RunReturnsReport(Connection& db, const ReportCriteria& criteria, const std::vector<SortKey>& order,
                             const PieceSender* pieces = nullptr);

}  // namespace appserver
