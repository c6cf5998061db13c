/*
 * Reduces call-time samples to a percentile and reads a process's memory high-water mark from
 * Linux's /proc.
 */
#include "LoadStats.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace load {

double Percentile(std::vector<double> samples, double share)
{
    if (samples.empty()) return 0;
    // Nearest rank, halves rounded up: 4 samples at share 0.5 give 0.5 * 3 + 0.5 = 2, the third
    // smallest.
    const auto index = static_cast<std::size_t>(share * static_cast<double>(samples.size() - 1) + 0.5);
    std::nth_element(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(index), samples.end());
    return samples[index];
}

double PeakMemoryMiB(long pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) != 0) continue;
        std::istringstream fields(line.substr(6));
        double kib = 0;
        fields >> kib;
        return kib / 1024;
    }
    return -1;
}

}  // namespace load
