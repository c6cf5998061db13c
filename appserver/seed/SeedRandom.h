#pragma once
#include <cstdint>
#include <random>
#include <string>

namespace appserver {

// The seed's only source of chance. The Mersenne Twister's output is fixed by the standard,
// and the reductions below are our own, so a seed gives the same data on every platform
// (the standard distributions may differ between libraries).
class SeedRandom {
public:
    explicit SeedRandom(std::uint64_t seed) : engine_(seed) {}
    // A number in [0, n).
    std::uint64_t Below(std::uint64_t n) { return engine_() % n; }
    int Between(int low, int high) { return low + static_cast<int>(Below(high - low + 1)); }
    bool Chance(int percent) { return Below(100) < static_cast<std::uint64_t>(percent); }
    std::string Digits(int count);
    template <typename T, std::size_t N>
    const T& Pick(const T (&items)[N])
    {
        return items[Below(N)];
    }

private:
    std::mt19937_64 engine_;
};

}  // namespace appserver
