#include "network/Listener.h"

#include <QHostAddress>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace appserver {
namespace {

std::string AddressOf(int fd)
{
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) return "?";
    return QHostAddress(reinterpret_cast<const sockaddr*>(&address)).toString().toStdString();
}

// Retries an accept that failed for want of descriptors this much later, not in a busy loop.
constexpr int kResumeAfterMs = 100;
// Accepts per turn of the event loop: a flood of connections still leaves the timers (the
// deadlines, the log's flush) their turn; the socket, still readable, brings the loop back.
constexpr int kAcceptsPerTurn = 256;

}  // namespace

Listener::Listener(WorkerPool& pool, std::shared_ptr<ConnectionGate> gate) : pool_(pool), gate_(std::move(gate))
{
    flush_.setInterval(std::chrono::milliseconds(overCap_.Interval()));
    connect(&flush_, &QTimer::timeout, this, [this] {
        overCap_.Flush();
        acceptFailures_.Flush();
    });
    flush_.start();
    returnMemory_.setInterval(1000);
    connect(&returnMemory_, &QTimer::timeout, this, [this] { pool_.Budget().ReturnWhenAsked(); });
    returnMemory_.start();
    resume_.setSingleShot(true);
    resume_.setInterval(kResumeAfterMs);
    connect(&resume_, &QTimer::timeout, this, [this] {
        if (!incoming_) return;
        incoming_->setEnabled(true);
        AcceptAll();  // what queued meanwhile raises no new notification of its own
    });
}

bool Listener::Listen(const QHostAddress& address, quint16 port)
{
    if (!listen(address, port)) return false;
    pauseAccepting();  // QTcpServer's own accepting stays off for good
    incoming_ = std::make_unique<QSocketNotifier>(socketDescriptor(), QSocketNotifier::Read);
    connect(incoming_.get(), &QSocketNotifier::activated, this, [this] { AcceptAll(); });
    return true;
}

void Listener::Stop()
{
    resume_.stop();
    incoming_.reset();  // before the descriptor it watches is closed and perhaps reused
    close();
}

void Listener::AcceptAll()
{
    for (int n = 0; n < kAcceptsPerTurn; ++n) {
        const int fd = ::accept4(static_cast<int>(socketDescriptor()), nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
            Take(fd);
            continue;
        }
        const int error = errno;
        if (error == EINTR || error == ECONNABORTED || error == EPROTO) continue;  // that peer only
        if (error != EAGAIN && error != EWOULDBLOCK) AcceptFailed(error);
        return;
    }
}

void Listener::Take(int fd)
{
    const qintptr descriptor = fd;
    const std::string address = AddressOf(fd);
    switch (gate_->Enter(address)) {
    case ConnectionGate::Verdict::Enter:
        pool_.Adopt(descriptor, address);
        return;
    case ConnectionGate::Verdict::ServerFull:
        ::close(fd);
        overCap_.Note(address + ", " + std::to_string(gate_->MaxUnopened()) +
                      " connections not yet opened on the server (max_unopened)");
        return;
    case ConnectionGate::Verdict::PeerFull:
        ::close(fd);
        overCap_.Note(address + ", " + std::to_string(gate_->MaxPerPeer()) +
                      " connections not yet opened from it (max_unopened_per_peer; trusted_balancers)");
        return;
    }
}

void Listener::AcceptFailed(int error)
{
    incoming_->setEnabled(false);
    std::string why = std::strerror(error);
    if (error == EMFILE || error == ENFILE) {
        rlimit limit{};
        getrlimit(RLIMIT_NOFILE, &limit);
        why = std::string(std::strerror(error)) + " (" + (error == EMFILE ? "EMFILE" : "ENFILE") +
              "; this process may open " + std::to_string(limit.rlim_cur) +
              " files: raise LimitNOFILE, or lower max_unopened)";
    }
    acceptFailures_.Note(why);
    resume_.start();
}

}  // namespace appserver
