#include "network/WorkerPool.h"

#include "database/DatabaseSetup.h"
#include "Log.h"
#include "module/RdmDevolucao.h"
#include "core/FreedMemory.h"

#include <QAbstractEventDispatcher>
#include <QTimer>

#include <atomic>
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
    Worker(const Settings& settings, int index, std::shared_ptr<const Admission> admission)
        : module_([settings] { return OpenWorkerDatabase(settings); }), index_(index)
    {
        limits_.maxFrameBytes = settings.maxFrameBytes;
        limits_.callTimeoutMs = settings.callTimeoutMs;
        limits_.idleTimeoutS = settings.idleTimeoutS;
        limits_.admission = std::move(admission);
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

    void Adopt(qintptr descriptor)
    {
        if (stopping_) {
            ::close(static_cast<int>(descriptor));
            return;
        }
        auto* session = new ClientSession(descriptor, module_, limits_, this);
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
    SessionLimits limits_;
    int index_;
    bool stopping_ = false;
    std::unordered_set<ClientSession*> sessions_;
    std::atomic<int> connections_{0};
    std::atomic<bool> stopped_{false};
    std::atomic<std::int64_t> lastBeatMs_{NowMs()};
};

void KeepReplyMemory() { pf::KeepFreedMemory(256 * 1024 * 1024); }

WorkerPool::WorkerPool(const Settings& settings, int threads, std::shared_ptr<const Admission> admission)
{
    KeepReplyMemory();
    for (int i = 0; i < threads; ++i) {
        auto thread = std::make_unique<QThread>();
        auto worker = new Worker(settings, i + 1, admission);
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

void WorkerPool::Adopt(qintptr descriptor)
{
    Worker* worker = workers_[next_++ % workers_.size()];
    QMetaObject::invokeMethod(worker, [worker, descriptor] { worker->Adopt(descriptor); },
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
