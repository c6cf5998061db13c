/*
 * Completes CPF and CNPJ numbers by appending two modulo-11 check digits. The second digit also
 * covers the first, so its weight table is one entry longer. The weights carry no length of their
 * own: the input must have exactly nine or twelve digits.
 */
#include "seed/TaxId.h"

namespace appserver {
namespace {

// Both registrations use the same modulo-11 digit over the preceding digits.
char CheckDigit(std::string_view digits, const int* weights)
{
    int sum = 0;
    for (std::size_t i = 0; i < digits.size(); ++i) sum += (digits[i] - '0') * weights[i];
    const int rest = sum % 11;
    // A rest of 0 or 1 would give 11 or 10, which do not fit one digit, so both become 0; a rest
    // of 3 gives 8.
    return static_cast<char>('0' + (rest < 2 ? 0 : 11 - rest));
}

}  // namespace

std::string CompleteCpf(std::string_view nineDigits)
{
    static constexpr int kFirst[] = {10, 9, 8, 7, 6, 5, 4, 3, 2};
    static constexpr int kSecond[] = {11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
    std::string cpf(nineDigits);
    cpf += CheckDigit(cpf, kFirst);
    cpf += CheckDigit(cpf, kSecond);
    return cpf;
}

std::string CompleteCnpj(std::string_view twelveDigits)
{
    static constexpr int kFirst[] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    static constexpr int kSecond[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    std::string cnpj(twelveDigits);
    cnpj += CheckDigit(cnpj, kFirst);
    cnpj += CheckDigit(cnpj, kSecond);
    return cnpj;
}

}  // namespace appserver
