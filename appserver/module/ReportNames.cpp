/*
 * Builds the small packet that gives names to the codes chosen in the criteria.
 * CriteriaNamesPacket collects the codes, FirstCodes shortens the lists, Lookup reads code and
 * name with one IN query per table, and Add writes the rows in the order of the list, not of the
 * query. A code gets its row only if the database returns it as exactly the same text.
 */
#include "module/ReportNames.h"

#include <map>
#include <set>
#include <string_view>

namespace appserver {
namespace {

using Names = std::map<std::string, std::string, std::less<>>;

// Code and name of each code of the list that the query finds: head selects code and name and
// ends in "... IN", its '?' before that take the leading values.
Names Lookup(Connection& db, std::string head, const std::vector<std::string>& leading,
             const std::vector<std::string>& codes)
{
    Names names;
    // Without codes the SQL would end in an empty "IN ()", so no query is run.
    if (codes.empty()) return names;
    head += " (";
    // Two codes give " (?, ?)". The values are bound, not written into the SQL; the leading ones
    // take the lowest numbers because their '?' stand before the IN.
    for (std::size_t i = 0; i < codes.size(); ++i) head += i ? ", ?" : "?";
    head += ")";
    auto statement = db.Prepare(head);
    statement->Reset();
    int n = 0;
    for (const std::string& v : leading) statement->BindText(++n, v);
    for (const std::string& v : codes) statement->BindText(++n, v);
    std::string_view code, name;
    while (statement->Step())
        if (statement->Read(0, code) && statement->Read(1, name)) names.emplace(code, name);
    statement->Reset();
    return names;
}

// The first codes of a list, each once, in the list's order.
std::vector<std::string> FirstCodes(const std::optional<std::vector<std::string>>& list)
{
    std::vector<std::string> out;
    if (!list) return out;
    // Holds views into the caller's list, which does not change here; views into out would dangle
    // when it grows.
    std::set<std::string_view> seen;
    for (const std::string& code : *list) {
        // Tested against the distinct codes kept, so repeats do not use up the limit.
        if (out.size() == kNamedListCodes) break;
        if (seen.insert(code).second) out.push_back(code);
    }
    return out;
}

void Add(pf::PacketWriter& w, const char* param, const std::vector<std::string>& codes, const Names& names)
{
    for (const std::string& code : codes) {
        auto it = names.find(code);
        if (it == names.end()) continue;
        // The three calls fill one row by position, in the order of CriteriaNameFields.
        w.AddText(param);
        w.AddText(code);
        w.AddText(it->second);
    }
}

}  // namespace

const std::vector<pf::FieldDef>& CriteriaNameFields()
{
    static const std::vector<pf::FieldDef> fields = {
        {"CDPARAM", pf::FieldType::String, 16},
        {"CDVALOR", pf::FieldType::String, 21},
        {"NMVALOR", pf::FieldType::String, 50},
    };
    return fields;
}

std::string CriteriaNamesPacket(Connection& db, const ReportCriteria& c)
{
    std::vector<std::string> branches = {c.branch};
    // The same branch in both roles is looked up once, but each parameter still gets its own row.
    if (c.processBranch && *c.processBranch != c.branch) branches.push_back(*c.processBranch);
    const Names branchNames = Lookup(db, "SELECT CDFILIAL, NMFILIAL FROM FILIAL WHERE CDFILIAL IN", {}, branches);
    const std::vector<std::string> clients = FirstCodes(c.clients);
    const std::vector<std::string> departments = FirstCodes(c.departments);

    pf::PacketWriter w(CriteriaNameFields());
    Add(w, "P_CDFILIAL", {c.branch}, branchNames);
    if (c.processBranch) Add(w, "P_CDFILIPEDORC", {*c.processBranch}, branchNames);
    Add(w, "P_CDCLIENTE", clients,
        Lookup(db, "SELECT CDCLIENTE, NMCLIENTE FROM CLIENTE WHERE CDCLIENTE IN", {}, clients));
    Add(w, "P_CDDEPTO", departments,
        Lookup(db, "SELECT CDDEPTO, NMDEPTO FROM DEPARTAMENTO WHERE CDFILIAL = ? AND CDDEPTO IN", {c.branch},
               departments));
    return w.Finish();
}

}  // namespace appserver
