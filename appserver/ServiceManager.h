#pragma once
#include <chrono>
#include <optional>
#include <string>

// What the server tells the service manager that started it (systemd's notification protocol).
// Each call is a no-op when the server was not started by one (no NOTIFY_SOCKET).
namespace appserver {

// The listener is up: connections are taken from now on. status: one line for `systemctl status`.
void NotifyReady(const std::string& status);
void NotifyStopping(const std::string& status);
// The interval within which the manager wants to hear that the server is alive, when it asks.
std::optional<std::chrono::milliseconds> WatchdogInterval();
void NotifyAlive();

}  // namespace appserver
