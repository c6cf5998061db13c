/*
 * Passes jobs through a queue guarded by one mutex to a single thread, which runs and destroys
 * each job with the mutex released, so a slow job does not hold up a caller of Post.
 */
#include "network/Reclaimer.h"

#include <pthread.h>

namespace appserver {

// thread_ is the last member declared, so the mutex, queue and flag that Run uses exist before it
// starts.
Reclaimer::Reclaimer() : thread_([this] { Run(); })
{
    pthread_setname_np(thread_.native_handle(), "reclaimer");
}

Reclaimer::~Reclaimer()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void Reclaimer::Post(std::function<void()> job)
{
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void Reclaimer::Run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) return;  // stopping, and nothing left
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        job();
        job = nullptr;  // whatever it captured goes here, outside the lock
        lock.lock();
    }
}

}  // namespace appserver
