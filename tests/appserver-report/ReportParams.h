#pragma once
// The report method's arguments as the report base screen sends them, from a readable table
// of criteria.
#include "core/Cp1252.h"
#include "core/DateUtils.h"
#include "core/Variant.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace report_test {

using pf::Variant;
using Codes = std::optional<std::vector<std::string>>;  // UTF-8; nullopt: "Todos"

// The code list as the screens write it: each code quoted, inner quotes doubled, commas between.
inline std::string CodeList(const std::vector<std::string>& codes)
{
    std::string out;
    for (const std::string& code : codes) {
        out += out.empty() ? "'" : ",'";
        for (char c : code) out += c == '\'' ? std::string("''") : std::string(1, c);
        out += '\'';
    }
    return pf::cp(out);
}

inline double Day(int y, int m, int d) { return *pf::EncodeDate(y, m, d); }

struct Criteria {
    const char* label;
    std::string branch = "0001";
    std::string processBranch = "0001";
    std::optional<std::pair<std::string, std::string>> budget;  // as typed; nullopt: "T"
    std::optional<std::pair<double, double>> dates;             // nullopt: "T"
    Codes clients;
    Codes departments;
};

inline Variant Pair(const char* name, Variant value) { return Variant(std::vector<Variant>{Variant(name), std::move(value)}); }

// The twelve parameters as the criteria screen fills them.
inline std::vector<Variant> Params(const Criteria& c)
{
    std::vector<Variant> p = {Pair("P_CDFILIAL", Variant(c.branch)), Pair("P_CDFILIPEDORC", Variant(c.processBranch))};
    p.push_back(Pair("P_INIORCA", Variant(c.budget ? c.budget->first : "")));
    p.push_back(Pair("P_FINORCA", Variant(c.budget ? c.budget->second : "")));
    p.push_back(Pair("P_TNRORCAEVENTO", Variant(c.budget ? "" : "T")));
    p.push_back(Pair("P_INIDTENTRSAID", c.dates ? Variant(pf::DateTime{c.dates->first}) : Variant("")));
    p.push_back(Pair("P_FINDTENTRSAID", c.dates ? Variant(pf::DateTime{c.dates->second + 0.75}) : Variant("")));
    p.push_back(Pair("P_TDTENTRSAID", Variant(c.dates ? "" : "T")));
    p.push_back(Pair("P_CDCLIENTE", Variant(c.clients ? CodeList(*c.clients) : "")));
    p.push_back(Pair("P_TCDCLIENTE", Variant(c.clients ? "" : "T")));
    p.push_back(Pair("P_CDDEPTO", Variant(c.departments ? CodeList(*c.departments) : "")));
    p.push_back(Pair("P_TCDDEPTO", Variant(c.departments ? "" : "T")));
    return p;
}

inline Variant Key(const char* field, bool descending = false)
{
    return Variant(std::vector<Variant>{Variant(field), Variant(descending)});
}

// The order the shipped definition asks for: department, client by name, then date.
inline std::vector<Variant> ReportOrder()
{
    return {Key("CDDEPTO"), Key("NMCLIENTE"), Key("CDCLIENTE"), Key("DTENTRSAID")};
}

}  // namespace report_test
