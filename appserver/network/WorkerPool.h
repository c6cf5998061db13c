#pragma once
#include "network/ClientSession.h"
#include "Settings.h"

#include <QThread>

#include <chrono>
#include <memory>
#include <vector>

namespace appserver {

// Replies of several megabytes are built and freed over and over: up to the budget's reserve
// the memory is kept for the next one instead of going back to the system and being faulted
// in anew each time. Each worker thread allocates from a heap of its own, and each heap keeps
// what its top holds free up to the allocator's one threshold, so the reserve is shared out
// among the threads' heaps (the workers' and the main one). Called once before they start.
void KeepReplyMemory(const MemoryBudget& budget, int threads);

// A few threads, each with its own event loop, database connection and prepared statements.
// A connection stays with one worker for its whole life, so no request ever waits for a lock.
class WorkerPool {
public:
    WorkerPool(const Settings& settings, int threads, std::shared_ptr<const Admission> admission,
               std::shared_ptr<ConnectionGate> gate);
    ~WorkerPool();
    // Hands an accepted socket, that the gate let enter from address, to the next worker in turn.
    void Adopt(qintptr descriptor, const std::string& address);
    int Size() const { return static_cast<int>(workers_.size()); }
    MemoryBudget& Budget() const { return *budget_; }

    // Each worker closes its connections as soon as the replies under way have gone out, and
    // takes no new ones. Stopped(): every connection is closed. Connections() counts those open.
    void Stop();
    bool Stopped() const;
    int Connections() const;

    // A worker busy with a call does not come back to its loop until the call ends; one that
    // does not come back at all is hung. Each worker marks every turn of its loop, at least
    // every interval; LongestAbsence says which worker has been away longest, and for how long.
    void StartHeartbeats(std::chrono::milliseconds interval);
    struct Absence {
        int worker = 0;  // 1-based
        std::chrono::milliseconds duration{0};
    };
    Absence LongestAbsence() const;

private:
    class Worker;
    std::vector<std::unique_ptr<QThread>> threads_;
    std::vector<Worker*> workers_;  // each owned by its thread's finished() deleteLater
    std::size_t next_ = 0;
    std::shared_ptr<MemoryBudget> budget_;
};

}  // namespace appserver
