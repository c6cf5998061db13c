#pragma once
// What the client asks of the server, exactly as it asks it: the SQL the server reads with, for
// baselines that fetch the same rows, and the frames of a screen's opening and branch lookup,
// for raw exchanges of the same bytes.
#include "core/Wire.h"

#include <string>

namespace bench {
inline constexpr const char* kClientListSql =
    "SELECT 'N', NRINSJURCLIE, CDCLIENTE, NMCLIENTE, IDTPIJURCLIE FROM CLIENTE ORDER BY NMCLIENTE, CDCLIENTE";
inline constexpr const char* kBranchSql = "SELECT CDFILIAL, NMFILIAL FROM FILIAL WHERE CDFILIAL = $1";
inline constexpr const char* kServerName = "DGX51200.rdmDevolucao";

// The opening of a connection, with a token where the server asks for one.
inline std::string OpenFrame(const std::string& token = {})
{
    return pf::wire::Frame(pf::wire::EncodeRequest(pf::wire::OpenRequest{kServerName, pf::wire::kProtocolVersion, token}));
}
// The screen's branch lookup.
inline std::string BranchLookupFrame(const std::string& branch = "0001")
{
    return pf::wire::Frame(pf::wire::EncodeRequest(pf::wire::CallRequest{"getVd_Filial", {pf::Variant(branch)}}));
}
}  // namespace bench
