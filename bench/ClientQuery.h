#pragma once
// The client list exactly as the server reads it, for baselines that fetch the same rows.
namespace bench {
inline constexpr const char* kClientListSql =
    "SELECT 'N', NRINSJURCLIE, CDCLIENTE, NMCLIENTE, IDTPIJURCLIE FROM CLIENTE ORDER BY NMCLIENTE, CDCLIENTE";
inline constexpr const char* kBranchSql = "SELECT CDFILIAL, NMFILIAL FROM FILIAL WHERE CDFILIAL = $1";
inline constexpr const char* kServerName = "DGX51200.rdmDevolucao";
}  // namespace bench
