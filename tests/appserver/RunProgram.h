#pragma once
#include <string>
#include <utility>
#include <vector>

// Runs a program of the build to its end, for the short runs (--help, bad settings, seeding).
struct ProgramRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

ProgramRun RunProgram(const std::vector<std::string>& args,
                      const std::vector<std::pair<std::string, std::string>>& environment = {});
