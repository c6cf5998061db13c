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
// The same text written at out, which has room for kDateTextRoom characters; returns its end.
// For a data packet's many dates, without a string each.
inline constexpr std::size_t kDateTextRoom = 16;
PF_API char* FormatDateTo(char* out, DateTime value);
// Parses "dd/mm/yyyy" (exactly that shape); nullopt when it is not a possible date.
PF_API std::optional<DateTime> ParseDate(const std::string& ddmmyyyy);
// "dd/mm/yy" typed into a date field's places ("dd/mm/yy  "), completed to "dd/mm/yyyy" in the
// century that puts the date nearest to today, so within 50 years of it (on 19/12/2026, "24"
// is 2024 and "80" is 2080 but "90" is 1990); nullopt for any other text, which stays as typed.
PF_API std::optional<std::string> CompleteTwoDigitYear(const std::string& typed, DateTime today);
// Today's date, at midnight.
PF_API DateTime Today();

}  // namespace pf
