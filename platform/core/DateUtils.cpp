#include "core/DateUtils.h"

#include <QDate>

#include <cmath>
#include <cstdio>

namespace pf {
namespace {
const QDate kEpoch(1899, 12, 30);
}

std::optional<double> EncodeDate(int year, int month, int day)
{
    QDate d(year, month, day);
    if (!d.isValid()) return std::nullopt;
    return static_cast<double>(kEpoch.daysTo(d));
}

void DecodeDate(DateTime value, int& year, int& month, int& day)
{
    QDate d = kEpoch.addDays(static_cast<qint64>(std::floor(value.days)));
    year = d.year();
    month = d.month();
    day = d.day();
}

std::string FormatDate(DateTime value)
{
    int y, m, d;
    DecodeDate(value, y, m, d);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d, m, y);
    return buf;
}

std::optional<DateTime> ParseDate(const std::string& s)
{
    if (s.size() != 10 || s[2] != '/' || s[5] != '/') return std::nullopt;
    for (size_t i : {0, 1, 3, 4, 6, 7, 8, 9})
        if (s[i] < '0' || s[i] > '9') return std::nullopt;
    int d = std::stoi(s.substr(0, 2)), m = std::stoi(s.substr(3, 2)), y = std::stoi(s.substr(6, 4));
    if (y < 1) return std::nullopt;
    auto days = EncodeDate(y, m, d);
    if (!days) return std::nullopt;
    return DateTime{*days};
}

}  // namespace pf
