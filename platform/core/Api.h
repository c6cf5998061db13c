#pragma once
// Symbols of the platform libraries that other shared libraries use. Everything else stays hidden.
#define PF_API __attribute__((visibility("default")))
