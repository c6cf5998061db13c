#pragma once
#include <QStringList>

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace appserver {

// Counts the connections that have not yet opened the server object, on the whole server and
// per client address. A peer needs no token to hold a connection until its open deadline, so
// without a cap a crowd of silent peers would use up the server's descriptors and keep the
// clients with a token out. Behind a load balancer every client shares the balancer's address:
// the addresses of trusted balancers are counted on the whole server only. Safe from any thread.
class ConnectionGate {
public:
    enum class Verdict { Enter, ServerFull, PeerFull };

    // enforced false: every connection enters (a listener on this machine's loopback only).
    ConnectionGate(bool enforced, int maxUnopened, int maxPerPeer, const QStringList& trustedBalancers);

    // address: the peer's IP address as QHostAddress writes it.
    Verdict Enter(const std::string& address);
    // The connection opened or went away; once for each Enter that entered.
    void Leave(const std::string& address);

    int MaxUnopened() const { return maxUnopened_; }
    int MaxPerPeer() const { return maxPerPeer_; }

private:
    bool Trusted(const std::string& address) const;

    const bool enforced_;
    const int maxUnopened_;
    const int maxPerPeer_;
    std::vector<std::string> trusted_;
    std::mutex mutex_;
    int unopened_ = 0;
    std::unordered_map<std::string, int> perPeer_;
};

}  // namespace appserver
