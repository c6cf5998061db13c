#pragma once
#include "core/Api.h"
#include "core/DataPacket.h"

#include <string>

// How the report shows values, Windows-1252: numbers the Brazilian way, dates as dd/mm/yyyy.
namespace pf {

// For the page: "1.234", "1.234,56", "05/03/2024"; a null as empty text.
PF_API std::string FormatReportValue(const DataPacket& data, std::size_t row, int field);
PF_API std::string FormatReportNumber(double value, FieldType type);
// For a spreadsheet: no thousands separator ("1234,56"), dates as dd/mm/yyyy.
PF_API std::string FormatCsvValue(const DataPacket& data, std::size_t row, int field);

}  // namespace pf
