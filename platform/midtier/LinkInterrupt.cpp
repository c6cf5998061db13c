/*
 * Keeps a duplicate of the watched descriptor and a flag under one mutex, so Trigger and Watch
 * cannot interleave: whichever comes second does the shutdown.
 */
#include "midtier/LinkInterrupt.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace pf::link {

Interrupt::~Interrupt() { Unwatch(); }

void Interrupt::Trigger()
{
    const std::lock_guard lock(mutex_);
    triggered_ = true;
    if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
}

bool Interrupt::Triggered() const
{
    const std::lock_guard lock(mutex_);
    return triggered_;
}

void Interrupt::Watch(int fd)
{
    const std::lock_guard lock(mutex_);
    // Watching again replaces the previous duplicate, as when the next address is tried.
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd >= 0 ? ::fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
    if (triggered_ && fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
}

// Leaves triggered_ set: nothing here clears it.
void Interrupt::Unwatch()
{
    const std::lock_guard lock(mutex_);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

}  // namespace pf::link
