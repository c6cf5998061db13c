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
    std::string branch = "0001";  // UTF-8, as typed
    std::string processBranch = "0001";
    std::optional<std::pair<std::string, std::string>> budget;  // as typed, UTF-8; nullopt: "T"
    std::optional<std::pair<double, double>> dates;             // nullopt: "T"
    Codes clients;
    Codes departments;
};

inline Variant Pair(const char* name, Variant value) { return Variant(std::vector<Variant>{Variant(name), std::move(value)}); }

// The twelve parameters as the criteria screen fills them.
inline std::vector<Variant> Params(const Criteria& c)
{
    std::vector<Variant> p = {Pair("P_CDFILIAL", Variant(pf::cp(c.branch))),
                              Pair("P_CDFILIPEDORC", Variant(pf::cp(c.processBranch)))};
    p.push_back(Pair("P_INIORCA", Variant(c.budget ? pf::cp(c.budget->first) : "")));
    p.push_back(Pair("P_FINORCA", Variant(c.budget ? pf::cp(c.budget->second) : "")));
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

// Budget numbers of every kind the screen takes, whose orders part ways: letters of both cases,
// punctuation, accented letters and characters of bytes 0x80-0x9F (€ 0x80, Š 0x8A, “ 0x93,
// – 0x96), which UTF-8 puts after À..ÿ and a linguistic collation puts anywhere. UTF-8.
inline const std::vector<std::string> kOddBudgets = {
    "00000000AB", "00000000AC", "00000000Ab", "00000000ZZ", "00000000aa", "0000000-AB", "00000000-A",
    "00000000.A", "00000000ÇA", "00000000ÉA", "00000000€A", "00000000ŠA", "00000000“X", "00000000–X",
    "00000000ÿA"};

// Ranges of them as the screen sends them (fitted to 10, or not: the server fits), UTF-8.
inline const std::vector<std::pair<std::string, std::string>> kOddBudgetRanges = {
    {"00000000AB", "00000000AC"},  // letters
    {"00000000-A", "00000000ZZ"},  // punctuation to letters; "aa" lies above "ZZ"
    {"00000000€A", "00000000ÇZ"},  // 0x80.. up to Ç: empty in UTF-8's byte order
    {"00000000ŠA", "00000000ÿZ"},  // Š and on, € left out
    {"00000000ZZ", "00000000ÿZ"},  // lower case, 0x80-0x9F and the accented letters
    {"0000000-AB", "00000000.A"},  // punctuation only
    {"ÇA", "ÿZ"},                  // fitted by the server, in characters, not UTF-8 bytes
    {"0", "ÿÿÿÿÿÿÿÿÿÿ"},           // all but what sorts below "0000000000"
};

// The budget number fitted as the screen fits it: Windows-1252, blanks trimmed, '0' on the left
// up to 10 characters.
inline std::string FittedBudget(const std::string& utf8)
{
    std::string text = pf::cp(utf8);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.erase(0, 1);
    return text.empty() || text.size() >= 10 ? text : std::string(10 - text.size(), '0') + text;
}

// Whether a budget number of the database (UTF-8) lies in the range as the screen orders it: by
// the bytes of the Windows-1252 texts, the first differing byte deciding as an unsigned value.
inline bool InBudgetRange(const std::string& utf8, const std::pair<std::string, std::string>& range)
{
    const std::optional<std::string> number = pf::fromUtf8(utf8);
    if (!number) return false;
    auto bytes = [](const std::string& s) { return std::vector<unsigned char>(s.begin(), s.end()); };
    return bytes(FittedBudget(range.first)) <= bytes(*number) && bytes(*number) <= bytes(FittedBudget(range.second));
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
