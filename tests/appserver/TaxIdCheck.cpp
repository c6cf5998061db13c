/*
 * Validates CPF and CNPJ numbers by recomputing their last two digits. Length and digit tests come
 * first, so the arithmetic sees only '0' to '9'; CheckAt then runs once per check digit, the
 * second sum including the first check digit.
 */
#include "TaxIdCheck.h"

#include <algorithm>
#include <cctype>

namespace {

bool AllDigits(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

int Digit(std::string_view s, std::size_t i) { return s[i] - '0'; }

// For 11144477735 at position 9 the sum is 162, and 1620 % 11 gives 3, the digit there. The last %
// 10 turns a remainder of 10 into 0.
bool CheckAt(std::string_view s, std::size_t position, const int* weights)
{
    int sum = 0;
    for (std::size_t i = 0; i < position; ++i) sum += Digit(s, i) * weights[i];
    return sum * 10 % 11 % 10 == Digit(s, position);
}

}  // namespace

bool IsValidCpf(std::string_view s)
{
    static const int w1[] = {10, 9, 8, 7, 6, 5, 4, 3, 2};
    static const int w2[] = {11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
    if (s.size() != 11 || !AllDigits(s)) return false;
    // Repeated digits can satisfy the sums: 11111111111 gives 54, and 540 % 11 is 1.
    if (s.find_first_not_of(s[0]) == std::string_view::npos) return false;
    return CheckAt(s, 9, w1) && CheckAt(s, 10, w2);
}

bool IsValidCnpj(std::string_view s)
{
    static const int w1[] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    static const int w2[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    if (s.size() != 14 || !AllDigits(s)) return false;
    return CheckAt(s, 12, w1) && CheckAt(s, 13, w2);
}
