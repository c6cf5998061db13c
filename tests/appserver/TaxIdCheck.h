#pragma once
#include <string_view>

// Independent checks of Brazilian registration numbers (digits only), written from the
// public rule: each check digit is ten times the weighted sum, modulo 11, modulo 10.
bool IsValidCpf(std::string_view digits);
bool IsValidCnpj(std::string_view digits);
