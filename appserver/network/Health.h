#pragma once
#include <QString>

// The health probe of a running server, for systemd and load balancers: it speaks the normal
// protocol, so a server that accepts TCP but cannot open its server object or reach its
// database counts as down.
namespace appserver {

struct HealthResult {
    bool healthy = false;
    QString detail;  // one line: what answered, or what failed
};

// Connects to HOST:PORT, opens the server object and lists the branches (one small query on
// the database). Waits at most timeoutMs for each step.
HealthResult CheckHealth(const QString& address, int timeoutMs);

}  // namespace appserver
