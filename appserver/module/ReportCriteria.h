#pragma once
#include "core/Variant.h"

#include <optional>
#include <string>
#include <vector>

namespace appserver {

// The criteria of the returns report, read from the report's parameter values and checked.
// An absent bound (nullopt) means no limit on that side; an absent list means every code.
// Codes are UTF-8, as they are bound to the queries; the budget numbers stay Windows-1252, the
// texts whose bytes give their order (BudgetRange).
struct ReportCriteria {
    std::string branch;                  // fitted to 4; always given
    std::optional<std::string> processBranch;  // fitted to 4; the ordering branch of the returns
    std::optional<std::string> budgetFrom, budgetTo;  // fitted to 10; Windows-1252
    std::optional<std::string> dateFrom, dateTo;      // "yyyy-mm-dd", whole days
    std::optional<std::vector<std::string>> clients;      // in the order of the list
    std::optional<std::vector<std::string>> departments;  // in the order of the list
};

// Reads the name/value pairs the client sent ([[name, value], ...]; names as the report
// declares them, case ignored). Each "T" flag lifts its criterion; otherwise the values
// restrict it. Throws pf::Exception with a message for the user (Windows-1252) for anything
// malformed: an unknown or repeated name, a value of the wrong kind, a code or budget number
// too long, a code list that does not parse, an empty list chosen instead of "all", a branch
// missing. A refused value is named by its criterion as the criteria screen shows it ("Nr.
// Orçamento de"); a fault of the report definition also names the parameter it concerns.
ReportCriteria ReadReportCriteria(const std::vector<pf::Variant>& pairs);

// "yyyy-mm-dd" of the whole day of a date value (days since 30/12/1899).
std::string IsoDay(double days);

}  // namespace appserver
