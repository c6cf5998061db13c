#pragma once
#include <string_view>

// The server's log: one line per event on standard error, safe from any thread.
// Callers never pass a password.
namespace appserver {

void LogLine(std::string_view utf8);

}  // namespace appserver
