#pragma once
#include <string>
#include <vector>

namespace load {

// The value below which the given share (0 to 1) of the samples lie; 0 for no samples.
double Percentile(std::vector<double> samples, double share);
// The peak resident memory of a process, in MiB (VmHWM of /proc/PID/status); -1 when unknown.
double PeakMemoryMiB(long pid);

}  // namespace load
