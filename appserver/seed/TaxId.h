#pragma once
#include <string>
#include <string_view>

// Brazilian tax registration numbers, digits only, with their two check digits.
namespace appserver {

// A natural person's CPF from its first nine digits.
std::string CompleteCpf(std::string_view nineDigits);
// A legal person's CNPJ from its first twelve digits (root, then branch number).
std::string CompleteCnpj(std::string_view twelveDigits);

}  // namespace appserver
