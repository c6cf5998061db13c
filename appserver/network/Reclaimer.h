#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace appserver {

// Frees, on a thread of its own, what departed connections held. Handing back the pages of the
// tens of megabytes a peer's unfinished request or unread replies took costs the kernel 2 to 20
// ms; done by a worker, every other connection of that worker waited that long for its next
// reply. Jobs run in the order they came; the destructor runs what is left before it returns.
class Reclaimer {
public:
    Reclaimer();
    ~Reclaimer();
    Reclaimer(const Reclaimer&) = delete;
    Reclaimer& operator=(const Reclaimer&) = delete;

    // Runs job on the reclaiming thread, after the jobs posted before it; what job holds is
    // destroyed there too.
    void Post(std::function<void()> job);

private:
    void Run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace appserver
