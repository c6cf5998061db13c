/*
 * Builds a string of decimal digits from one draw per character, leading zeros included.
 */
#include "seed/SeedRandom.h"

namespace appserver {

std::string SeedRandom::Digits(int count)
{
    std::string digits;
    digits.reserve(count);
    for (int i = 0; i < count; ++i) digits += static_cast<char>('0' + Below(10));
    return digits;
}

}  // namespace appserver
