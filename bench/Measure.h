#pragma once
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// What every benchmark shares: a clock, medians, and one line per figure that bench/run turns
// into the table. A figure is always printed next to its baseline, measured in the same run.
namespace bench {

using Clock = std::chrono::steady_clock;

inline double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> values);

enum class Goal { AtMost, AtLeast };

struct Figure {
    std::string name;       // what is measured
    long rows = 0;          // 0 when the figure has no row count
    double ours = 0;        // our figure
    double baseline = 0;    // the baseline's figure, same unit
    std::string unit;       // "ms", "us", "MB", "calls/s"
    Goal goal = Goal::AtMost;
    double target = 1;      // the ratio ours/baseline must stay at most (or at least) this
    bool judged = true;     // false: shown for how it grows; the target holds at 100,000 rows
    bool floor = false;     // true: not a target but what the machine allows, for comparison
    bool shown = false;     // true: the same figure against another baseline, with no target of its own
};

// Figures measured at several sizes are judged at the size their target names.
inline bool JudgedAt(long rows) { return rows >= 100000; }

// Prints a line for people and a tab-separated "@figure" line for bench/run.
void Report(const Figure& figure);

// Runs ours and the baseline alternately, so that both see the same state of the machine,
// and gives their medians in milliseconds. Each function returns the time it measured.
template <class Ours, class Baseline>
std::pair<double, double> Alternate(int runs, Ours&& ours, Baseline&& baseline)
{
    std::vector<double> a, b;
    for (int i = 0; i < runs; ++i) {
        a.push_back(ours());
        b.push_back(baseline());
    }
    return {Median(a), Median(b)};
}

// The same for any number of measurements, each run in turn; their medians, in order.
std::vector<double> TakeTurns(int runs, const std::vector<std::function<double()>>& measurements);

// Bytes in use on the heap, after handing back what is free: what a step keeps is the
// difference around it.
std::size_t HeapInUse();

// Reads "--name value" from the command line; fallback when absent.
std::string Option(int argc, char** argv, const std::string& name, const std::string& fallback = {});
bool WantsHelp(int argc, char** argv);

}  // namespace bench
