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
    connect(&resume_, &QTimer::timeout, this, [this] { resumeAccepting(); });
    connect(this, &QTcpServer::acceptError, this, [this] { AcceptFailed(); });
}

void Listener::incomingConnection(qintptr descriptor)
{
    const int fd = static_cast<int>(descriptor);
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

void Listener::AcceptFailed()
{
    int error = errno;
    pauseAccepting();
    // Whether descriptors ran out, asked again should errno have changed on Qt's way here.
    if (error != EMFILE && error != ENFILE) {
        const int probe = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        if (probe >= 0) ::close(probe);
        else if (errno == EMFILE || errno == ENFILE) error = errno;
    }
    std::string why = errorString().toStdString();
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
