#pragma once
#include "seed/SeedRandom.h"

#include <span>
#include <string>

// Realistic Brazilian names for the demo data, in UTF-8.
namespace appserver {

struct CodeName {
    const char* code;
    const char* name;
};

std::span<const CodeName> DemoBranches();
std::span<const CodeName> DemoDepartments();

std::string PersonName(SeedRandom& random);   // at most 50 characters
std::string CompanyName(SeedRandom& random);  // at most 50 characters

}  // namespace appserver
