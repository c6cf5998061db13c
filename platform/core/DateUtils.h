#pragma once
#include "core/Api.h"
#include "core/Variant.h"

#include <optional>
#include <string>

namespace pf {

// Days since 30/12/1899 of a calendar date; nullopt for an impossible date.
PF_API std::optional<double> EncodeDate(int year, int month, int day);
PF_API void DecodeDate(DateTime value, int& year, int& month, int& day);
// "dd/mm/yyyy" of the date part.
PF_API std::string FormatDate(DateTime value);
// Parses "dd/mm/yyyy" (exactly that shape); nullopt when it is not a possible date.
PF_API std::optional<DateTime> ParseDate(const std::string& ddmmyyyy);

}  // namespace pf
