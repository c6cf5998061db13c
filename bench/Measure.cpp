/*
 * Turns timings into medians and prints them against a baseline, and holds the heap reading and
 * command-line helpers that go with them. Timings pass through Median, and a filled-in Figure goes
 * to Report, which derives the ratio and verdict itself.
 */
#include "Measure.h"

#include <cmath>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <malloc.h>

namespace bench {

double Median(std::vector<double> values)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    // An even count averages the two middle values: 1, 2, 5, 9 gives (2 + 5) / 2 = 3.5.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void Report(const Figure& f)
{
    // Without a positive baseline the ratio is printed as 0 rather than divided.
    const double ratio = f.baseline > 0 ? f.ours / f.baseline : 0;
    const bool met = f.goal == Goal::AtMost ? ratio <= f.target : ratio >= f.target;
    const char* op = f.goal == Goal::AtMost ? "<=" : ">=";
    // A floor is never judged, whatever its other flags; "MISSED" needs a judged figure.
    const char* verdict = f.floor ? "floor" : !f.judged ? "growth" : met ? "met" : "MISSED";
    char target[32];
    // One decimal unless the target has two (1.15).
    const bool twoDecimals = std::abs(f.target * 10 - std::round(f.target * 10)) > 1e-9;
    // For a floor the format is a bare "-", and printf ignores the arguments left over.
    std::snprintf(target, sizeof target, f.floor ? "-" : twoDecimals ? "%s %.2f" : "%s %.1f", op, f.target);
    std::printf("%-58s rows %-7ld ours %10.3f %-7s baseline %10.3f  ratio %6.2f  target %s  %s\n",
                f.name.c_str(), f.rows, f.ours, f.unit.c_str(), f.baseline, ratio, target, verdict);
    std::printf("@figure\t%s\t%ld\t%.3f\t%.3f\t%s\t%.2f\t%s\t%s\n", f.name.c_str(), f.rows, f.ours,
                f.baseline, f.unit.c_str(), ratio, target, verdict);
    std::fflush(stdout);
}

std::vector<double> TakeTurns(int runs, const std::vector<std::function<double()>>& measurements)
{
    std::vector<std::vector<double>> times(measurements.size());
    // One run of each measurement per round, so that a slow spell of the machine is spread over
    // them instead of hitting one.
    for (int i = 0; i < runs; ++i)
        for (std::size_t m = 0; m < measurements.size(); ++m) times[m].push_back(measurements[m]());
    std::vector<double> medians;
    for (auto& t : times) medians.push_back(Median(std::move(t)));
    return medians;
}

std::size_t HeapInUse()
{
    malloc_trim(0);
    // Large blocks live in mappings of their own, outside the heap's arena: counted too.
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

std::string Option(int argc, char** argv, const std::string& name, const std::string& fallback)
{
    // Stops one short of the end, so a match has a value after it; a name given last yields the
    // fallback. The first match wins.
    for (int i = 1; i + 1 < argc; ++i)
        if (name == argv[i]) return argv[i + 1];
    return fallback;
}

bool WantsHelp(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return true;
    return false;
}

}  // namespace bench
