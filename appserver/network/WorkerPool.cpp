#include "network/WorkerPool.h"

#include "database/DatabaseSetup.h"
#include "Log.h"
#include "module/RdmDevolucao.h"
#include "core/FreedMemory.h"

#include <QAbstractEventDispatcher>

#include <algorithm>
#include <new>

#include <unistd.h>

namespace appserver {

class WorkerPool::Worker : public QObject {
public:
    Worker(const Settings& settings, int index, const SessionLimits& limits)
        : module_([settings] { return OpenWorkerDatabase(settings); }), limits_(limits), index_(index)
    {
    }

    // Runs in the worker's thread: the connection is made there, where it is used.
    void WarmUp()
    {
        // Calls that arrive together share a snapshot until the worker waits for more.
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                         [this] { module_.EndSharedRead(); });
        try {
            module_.Connect();
        } catch (const DbError& e) {
            LogLine("worker " + std::to_string(index_) + ": " + e.what() + "; retrying at the next call");
        }
    }

    void Adopt(qintptr descriptor, const std::string& address)
    {
        try {
            new ClientSession(descriptor, address, module_, limits_, this);
        } catch (const std::bad_alloc&) {
            ::close(static_cast<int>(descriptor));
            if (limits_.gate) limits_.gate->Leave(address);
            LogLine("refused " + address + ": out of memory for a new connection");
        }
    }

private:
    RdmDevolucao module_;
    SessionLimits limits_;
    int index_;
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

}  // namespace appserver
