#include "network/WorkerPool.h"

#include "database/DatabaseSetup.h"
#include "Log.h"
#include "module/RdmDevolucao.h"
#include "core/FreedMemory.h"

#include <QAbstractEventDispatcher>

namespace appserver {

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

    void Adopt(qintptr descriptor) { new ClientSession(descriptor, module_, limits_, this); }

private:
    RdmDevolucao module_;
    SessionLimits limits_;
    int index_;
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

}  // namespace appserver
