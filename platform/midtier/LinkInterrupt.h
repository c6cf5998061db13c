#pragma once
#include "core/Api.h"

#include <mutex>

// Lets one thread end what a link blocks on in another: Trigger shuts the link's socket down, so
// that a connect, send or receive under way returns at once (and fails). A socket watched after
// the trigger is shut down as soon as it is watched, so a trigger is never missed between two
// steps of an opening. Every member is safe to call from any thread.
namespace pf::link {

class PF_API Interrupt {
public:
    Interrupt() = default;
    ~Interrupt();
    Interrupt(const Interrupt&) = delete;
    Interrupt& operator=(const Interrupt&) = delete;

    void Trigger();
    bool Triggered() const;

    // The socket that a link may block on from now on, until Unwatch. The interrupt keeps a
    // duplicate of the descriptor: shutting that down reaches the same socket, and can never hit
    // a descriptor number the link has closed meanwhile and the system has given to another file.
    void Watch(int fd);
    void Unwatch();

private:
    mutable std::mutex mutex_;
    int fd_ = -1;  // our duplicate; -1: none
    bool triggered_ = false;
};

}  // namespace pf::link
