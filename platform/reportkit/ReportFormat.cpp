/*
 * Turns a packet's cell into text for the page or for CSV. Both go through format, whose grouped
 * flag decides only how numbers are written, so nulls, strings and dates come out alike.
 */
#include "reportkit/ReportFormat.h"

#include "core/Cp1252.h"
#include "core/DateUtils.h"

#include <QLocale>

namespace pf {
namespace {

const QLocale& brazil()
{
    static const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    return locale;
}

std::string format(const DataPacket& data, std::size_t row, int field, bool grouped)
{
    if (data.IsNull(row, field)) return {};
    const FieldType type = data.Fields()[field].type;
    if (type == FieldType::String) return std::string(data.Text(row, field));
    if (type == FieldType::Date) return FormatDate(DateTime{data.Number(row, field)});
    if (grouped) return FormatReportNumber(data.Number(row, field), type);
    // A copy, so that dropping the separator leaves the shared locale, and with it the page's
    // numbers, as they were.
    QLocale plain = brazil();
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    const double v = data.Number(row, field);
    return fromQStringLossy(type == FieldType::Integer ? plain.toString(static_cast<qlonglong>(v))
                                                       : plain.toString(v, 'f', 2));
}

}  // namespace

// Integer loses any fraction in the cast; other types get two decimals, so 1234.5 gives "1.234" as
// Integer and "1.234,50" as Float.
std::string FormatReportNumber(double value, FieldType type)
{
    if (type == FieldType::Integer) return fromQStringLossy(brazil().toString(static_cast<qlonglong>(value)));
    return fromQStringLossy(brazil().toString(value, 'f', 2));
}

std::string FormatReportValue(const DataPacket& data, std::size_t row, int field)
{
    return format(data, row, field, true);
}

std::string FormatCsvValue(const DataPacket& data, std::size_t row, int field)
{
    return format(data, row, field, false);
}

}  // namespace pf
