/*
 * Passes the server's state to systemd through sd_notify, whose 0 argument keeps the environment
 * intact for later calls.
 */
#include "ServiceManager.h"

#include <systemd/sd-daemon.h>

namespace appserver {

void NotifyReady(const std::string& status) { sd_notify(0, ("READY=1\nSTATUS=" + status).c_str()); }

void NotifyStopping(const std::string& status) { sd_notify(0, ("STOPPING=1\nSTATUS=" + status).c_str()); }

std::optional<std::chrono::milliseconds> WatchdogInterval()
{
    std::uint64_t usec = 0;
    if (sd_watchdog_enabled(0, &usec) <= 0 || usec == 0) return std::nullopt;
    // Rounds down to whole milliseconds, but never to zero: 500 microseconds give 1 ms.
    return std::chrono::milliseconds(std::max<std::uint64_t>(1, usec / 1000));
}

void NotifyAlive() { sd_notify(0, "WATCHDOG=1"); }

}  // namespace appserver
