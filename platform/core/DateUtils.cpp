#include "core/DateUtils.h"

#include <QDate>

#include <algorithm>
#include <cmath>
#include <cstdlib>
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

char* FormatDateTo(char* out, DateTime value)
{
    int y, m, d;
    DecodeDate(value, y, m, d);
    if (y < 1 || y > 9999) {
        // Cut to the room as FormatDate always was: snprintf counts what did not fit too.
        const int wanted = std::snprintf(out, kDateTextRoom, "%02d/%02d/%04d", d, m, y);
        return out + std::clamp(wanted, 0, static_cast<int>(kDateTextRoom) - 1);
    }
    auto two = [&out](int v) {
        *out++ = static_cast<char>('0' + v / 10);
        *out++ = static_cast<char>('0' + v % 10);
    };
    two(d);
    *out++ = '/';
    two(m);
    *out++ = '/';
    two(y / 100);
    two(y % 100);
    return out;
}

std::string FormatDate(DateTime value)
{
    char buf[kDateTextRoom];
    return std::string(buf, FormatDateTo(buf, value));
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

std::optional<std::string> CompleteTwoDigitYear(const std::string& typed, DateTime today)
{
    auto digit = [&](size_t i) { return typed[i] >= '0' && typed[i] <= '9'; };
    if (typed.size() != 10 || typed[2] != '/' || typed[5] != '/') return std::nullopt;
    for (size_t i : {0, 1, 3, 4, 6, 7})
        if (!digit(i)) return std::nullopt;
    if (typed[8] != ' ' || typed[9] != ' ') return std::nullopt;
    const int day = std::stoi(typed.substr(0, 2)), month = std::stoi(typed.substr(3, 2));
    const int yy = std::stoi(typed.substr(6, 2));
    if (month < 1 || month > 12) return std::nullopt;
    int ty, tm, td;
    DecodeDate(today, ty, tm, td);
    // Months since year 0 of the candidate and of today; the day counts only as a tie-break,
    // and never fails for a day the month lacks (the date check refuses that day afterwards).
    const auto months = [](int y, int m, int d) { return (y * 12 + m - 1) * 32 + d; };
    const int now = months(ty, tm, td);
    int best = 0;
    for (int century = ty / 100 - 1; century <= ty / 100 + 1; ++century) {
        const int year = century * 100 + yy;
        if (year < 1) continue;
        if (best == 0 || std::abs(months(year, month, day) - now) < std::abs(months(best, month, day) - now))
            best = year;
    }
    // Room for any int the compiler cannot rule out, though a year here has four digits.
    char buf[24];
    std::snprintf(buf, sizeof buf, "%.2s/%.2s/%04d", typed.c_str(), typed.c_str() + 3, best);
    return std::string(buf);
}

DateTime Today() { return DateTime{static_cast<double>(kEpoch.daysTo(QDate::currentDate()))}; }

}  // namespace pf
