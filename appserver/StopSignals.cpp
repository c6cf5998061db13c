/*
 * Turns a stop signal into one byte on a socket pair. A notifier on the reading end lets the event
 * loop call the handler with the signal's name and a running count. The pair exists before the
 * signal actions are installed and is closed after they are reset, so the byte has somewhere to
 * go.
 */
#include "StopSignals.h"

#include <cerrno>
#include <csignal>
#include <stdexcept>

#include <sys/socket.h>
#include <unistd.h>

namespace appserver {
namespace {

// Written by the signal handler, read by the main thread: a handler may do little more than this.
int wakeFds[2] = {-1, -1};

void Note(int signal)
{
    // The signal can interrupt code that is about to look at errno, which write() may change.
    const int saved = errno;
    const char number = static_cast<char>(signal);
    (void)!::write(wakeFds[1], &number, 1);
    errno = saved;
}

constexpr int kStopSignals[] = {SIGTERM, SIGINT};

}  // namespace

StopSignals::StopSignals(Handler handler) : handler_(std::move(handler))
{
    // Non-blocking, so that a full socket cannot hang Note() and the read loop in Arrived() ends
    // once the socket is empty.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, wakeFds) != 0)
        throw std::runtime_error("cannot make the socket pair that carries stop signals");
    notifier_ = new QSocketNotifier(wakeFds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &StopSignals::Arrived);
    struct sigaction action {};
    action.sa_handler = Note;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kStopSignals) ::sigaction(signal, &action, nullptr);
}

StopSignals::~StopSignals()
{
    for (int signal : kStopSignals) ::signal(signal, SIG_DFL);
    notifier_->setEnabled(false);
    ::close(wakeFds[0]);
    ::close(wakeFds[1]);
    wakeFds[0] = wakeFds[1] = -1;
}

void StopSignals::Arrived()
{
    char number = 0;
    while (::read(wakeFds[0], &number, 1) == 1)
        handler_(number == SIGINT ? "SIGINT" : "SIGTERM", ++count_);
}

}  // namespace appserver
