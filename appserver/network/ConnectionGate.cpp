/*
 * Admission counting under one mutex: Enter checks both caps before it raises either count, so a
 * refused connection leaves no trace and must not be passed to Leave.
 */
#include "network/ConnectionGate.h"

#include <algorithm>

namespace appserver {

ConnectionGate::ConnectionGate(bool enforced, int maxUnopened, int maxPerPeer, const QStringList& trustedBalancers)
    : enforced_(enforced), maxUnopened_(maxUnopened), maxPerPeer_(maxPerPeer)
{
    for (const QString& address : trustedBalancers) trusted_.push_back(address.toStdString());
}

bool ConnectionGate::Trusted(const std::string& address) const
{
    return std::find(trusted_.begin(), trusted_.end(), address) != trusted_.end();
}

ConnectionGate::Verdict ConnectionGate::Enter(const std::string& address)
{
    std::lock_guard lock(mutex_);
    if (enforced_) {
        if (unopened_ >= maxUnopened_) return Verdict::ServerFull;
        if (!Trusted(address)) {
            auto found = perPeer_.find(address);
            if (found != perPeer_.end() && found->second >= maxPerPeer_) return Verdict::PeerFull;
        }
    }
    ++unopened_;
    // Trusted or unenforced connections get no entry here, so Leave finds none for them and lowers
    // only the total.
    if (enforced_ && !Trusted(address)) ++perPeer_[address];
    return Verdict::Enter;
}

void ConnectionGate::Leave(const std::string& address)
{
    std::lock_guard lock(mutex_);
    --unopened_;
    const auto found = perPeer_.find(address);
    // Erasing at zero keeps the map to addresses that have unopened connections now.
    if (found != perPeer_.end() && --found->second <= 0) perPeer_.erase(found);
}

}  // namespace appserver
