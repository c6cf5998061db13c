#include "network/WorkerPool.h"

#include "network/Reclaimer.h"

#include "database/DatabaseSetup.h"
#include "Log.h"
#include "module/RdmDevolucao.h"
#include "core/FreedMemory.h"

#include <QAbstractEventDispatcher>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <new>
#include <unordered_set>

#include <unistd.h>

namespace appserver {
namespace {

std::int64_t NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

class WorkerPool::Worker : public QObject {
public:
    Worker(const Settings& settings, int index, const SessionLimits& limits)
        : module_([settings] { return OpenWorkerDatabase(settings); }), limits_(limits), index_(index)
    {
    }

    // Runs in the worker's thread: the connection is made there, where it is used.
    void WarmUp()
    {
        // A snapshot of the database outlives the turn that took it, for the calls that follow
        // while nothing changes, but not its age: an idle worker ends it then, so that it holds
        // back no checkpoint of the database's log. Armed before each wait only when not armed.
        sharedReadEnd_.setSingleShot(true);
        sharedReadEnd_.setTimerType(Qt::PreciseTimer);
        // A snapshot taken anew since the timer was armed has a later end: the next wait arms it.
        connect(&sharedReadEnd_, &QTimer::timeout, this, [this] {
            const auto ends = module_.SharedReadEnds();
            if (ends && *ends <= std::chrono::steady_clock::now()) module_.EndSharedRead();
        });
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                         [this] { ArmSharedReadEnd(); });
        try {
            module_.Connect();
        } catch (const DbError& e) {
            LogLine("worker " + std::to_string(index_) + ": " + e.what() + "; retrying at the next call");
        }
    }

    void ArmSharedReadEnd()
    {
        if (sharedReadEnd_.isActive()) return;
        const auto ends = module_.SharedReadEnds();
        if (!ends) return;
        using namespace std::chrono;
        const auto left = ceil<milliseconds>(*ends - steady_clock::now());
        sharedReadEnd_.start(std::max(left, milliseconds(0)));
    }

    void Adopt(qintptr descriptor, const std::string& address)
    {
        if (stopping_) {
            ::close(static_cast<int>(descriptor));
            if (limits_.gate) limits_.gate->Leave(address);
            return;
        }
        ClientSession* session = nullptr;
        try {
            session = new ClientSession(descriptor, address, module_, limits_, this);
        } catch (const std::bad_alloc&) {
            ::close(static_cast<int>(descriptor));
            if (limits_.gate) limits_.gate->Leave(address);
            LogLine("refused " + address + ": out of memory for a new connection");
            return;
        }
        sessions_.insert(session);
        ++connections_;
        connect(session, &QObject::destroyed, this, [this, session] {
            sessions_.erase(session);
            --connections_;
            if (stopping_ && connections_ == 0) stopped_ = true;
        });
    }

    // In the worker's thread, so never in the middle of a call: the replies so far have been
    // written or queued, and each connection closes once they have gone.
    void Stop()
    {
        stopping_ = true;
        // A copy: a session may end at once and leave the set.
        const std::unordered_set<ClientSession*> open = sessions_;
        for (ClientSession* session : open)
            if (sessions_.count(session)) session->Shutdown();
        if (connections_ == 0) stopped_ = true;
    }
    bool Stopped() const { return stopped_; }
    int Connections() const { return connections_; }

    void StartHeartbeat(std::chrono::milliseconds interval)
    {
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] { lastBeatMs_ = NowMs(); });
        timer->start(interval);
        lastBeatMs_ = NowMs();
    }
    std::int64_t LastBeatMs() const { return lastBeatMs_; }

private:
    RdmDevolucao module_;
    QTimer sharedReadEnd_{this};
    SessionLimits limits_;
    int index_;
    bool stopping_ = false;
    std::unordered_set<ClientSession*> sessions_;
    std::atomic<int> connections_{0};
    std::atomic<bool> stopped_{false};
    std::atomic<std::int64_t> lastBeatMs_{NowMs()};
};

void KeepReplyMemory(const MemoryBudget& budget, int threads)
{
    pf::KeepFreedMemory(budget.Reserve() / static_cast<std::size_t>(std::max(1, threads) + 1));
}

namespace {

// What idle_timeout_s is when not set: on an address other machines reach, a client that went
// away without a goodbye (a machine switched off, a cable pulled) would hold its descriptor
// for good. A screen opens its connection anew at its next call.
constexpr int kRemoteIdleTimeoutS = 900;

SessionLimits LimitsOf(const Settings& settings, std::shared_ptr<const Admission> admission,
                       std::shared_ptr<ConnectionGate> gate)
{
    SessionLimits limits;
    limits.maxFrameBytes = settings.maxFrameBytes;
    limits.callTimeoutMs = settings.callTimeoutMs;
    limits.idleTimeoutS = settings.idleTimeoutS >= 0 ? settings.idleTimeoutS
                          : IsLocalOnly(settings.host) ? 0
                                                       : kRemoteIdleTimeoutS;
    limits.openTimeoutMs = settings.openTimeoutMs;
    limits.admission = std::move(admission);
    limits.gate = std::move(gate);
    limits.budget = std::make_shared<MemoryBudget>(static_cast<std::size_t>(settings.memoryBudgetMib) << 20);
    limits.reclaimer = std::make_shared<Reclaimer>();
    return limits;
}

}  // namespace

WorkerPool::WorkerPool(const Settings& settings, int threads, std::shared_ptr<const Admission> admission,
                       std::shared_ptr<ConnectionGate> gate)
{
    const SessionLimits limits = LimitsOf(settings, std::move(admission), std::move(gate));
    budget_ = limits.budget;
    KeepReplyMemory(*limits.budget, threads);
    for (int i = 0; i < threads; ++i) {
        auto thread = std::make_unique<QThread>();
        auto worker = new Worker(settings, i + 1, limits);
        worker->moveToThread(thread.get());
        QObject::connect(thread.get(), &QThread::finished, worker, &QObject::deleteLater);
        thread->start();
        QMetaObject::invokeMethod(worker, [worker] { worker->WarmUp(); }, Qt::QueuedConnection);
        workers_.push_back(worker);
        threads_.push_back(std::move(thread));
    }
}

WorkerPool::~WorkerPool()
{
    for (auto& thread : threads_) thread->quit();
    for (auto& thread : threads_) thread->wait();
}

void WorkerPool::Adopt(qintptr descriptor, const std::string& address)
{
    Worker* worker = workers_[next_++ % workers_.size()];
    QMetaObject::invokeMethod(worker, [worker, descriptor, address] { worker->Adopt(descriptor, address); },
                              Qt::QueuedConnection);
}

void WorkerPool::Stop()
{
    for (Worker* worker : workers_)
        QMetaObject::invokeMethod(worker, [worker] { worker->Stop(); }, Qt::QueuedConnection);
}

bool WorkerPool::Stopped() const
{
    for (const Worker* worker : workers_)
        if (!worker->Stopped()) return false;
    return true;
}

int WorkerPool::Connections() const
{
    int open = 0;
    for (const Worker* worker : workers_) open += worker->Connections();
    return open;
}

void WorkerPool::StartHeartbeats(std::chrono::milliseconds interval)
{
    for (Worker* worker : workers_)
        QMetaObject::invokeMethod(
            worker, [worker, interval] { worker->StartHeartbeat(interval); }, Qt::QueuedConnection);
}

WorkerPool::Absence WorkerPool::LongestAbsence() const
{
    Absence longest;
    const std::int64_t now = NowMs();
    for (std::size_t i = 0; i < workers_.size(); ++i) {
        const std::chrono::milliseconds away(now - workers_[i]->LastBeatMs());
        if (away >= longest.duration) longest = {static_cast<int>(i) + 1, away};
    }
    return longest;
}

}  // namespace appserver
