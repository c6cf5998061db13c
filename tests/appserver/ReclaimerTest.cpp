// What departed connections held is freed on the reclaiming thread, in order, and nothing
// handed over is lost when the server stops.
#include "network/Reclaimer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Records the thread that destroys it.
struct Garbage {
    std::promise<std::thread::id>* destroyedOn;
    ~Garbage() { destroyedOn->set_value(std::this_thread::get_id()); }
};

TEST(Reclaimer, WhatAJobHoldsIsDestroyedOnTheReclaimingThreadNotTheCaller)
{
    appserver::Reclaimer reclaimer;
    std::promise<std::thread::id> destroyedOn;
    // The job holds the only reference: nothing of it stays with the caller.
    reclaimer.Post([held = std::make_shared<Garbage>(&destroyedOn)]() mutable { held.reset(); });
    auto done = destroyedOn.get_future();
    ASSERT_EQ(done.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_NE(done.get(), std::this_thread::get_id());
}

TEST(Reclaimer, RunsJobsInTheirOrderAndAllThatWaitBeforeItsEnd)
{
    std::vector<int> ran;
    std::mutex mutex;
    {
        appserver::Reclaimer reclaimer;
        // The first job keeps the thread busy while the rest queue up behind it.
        std::promise<void> release;
        auto released = release.get_future().share();
        reclaimer.Post([released] { released.wait(); });
        for (int i = 0; i < 100; ++i)
            reclaimer.Post([&, i] {
                std::lock_guard lock(mutex);
                ran.push_back(i);
            });
        release.set_value();
    }
    ASSERT_EQ(ran.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(ran[i], i);
}

}  // namespace
