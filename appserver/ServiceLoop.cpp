/*
 * Runs the main thread's event loop and steers it with timers and a signal callback. The first
 * signal stops the listener, then the pool, and starts a poll that leaves the loop with 0 once the
 * pool has stopped. The deadline or a second signal ends the process with 1 instead. A separate
 * timer feeds the watchdog from the pool's absence figures. The callbacks hold locals by
 * reference, which works because they run inside exec(), before this frame is gone.
 */
#include "ServiceLoop.h"

#include "Log.h"
#include "ServiceManager.h"
#include "StopSignals.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdlib>

namespace appserver {
namespace {

constexpr int kStopMarginMs = 5000;
constexpr int kHungMarginMs = 30000;
constexpr std::chrono::milliseconds kHeartbeat{1000};
constexpr int kStopPollMs = 20;

// Cuts to tenths without rounding: 12360 ms reads "12.3 s".
std::string Seconds(qint64 ms) { return std::to_string(ms / 1000) + "." + std::to_string(ms % 1000 / 100) + " s"; }

}  // namespace

// With a call timeout of 30000 ms a stop waits 35 s, and a worker counts as hung after 60 s.
int StopDeadlineMs(const Settings& settings) { return settings.callTimeoutMs + kStopMarginMs; }
int HungAfterMs(const Settings& settings) { return settings.callTimeoutMs + kHungMarginMs; }

int RunServiceLoop(const Settings& settings, WorkerPool& pool, Listener& listener, const std::string& address)
{
    QTimer stopPoll;
    QElapsedTimer stopping;
    QObject::connect(&stopPoll, &QTimer::timeout, [&] {
        if (pool.Stopped()) {
            LogLine("stopped after " + Seconds(stopping.elapsed()));
            QCoreApplication::exit(0);
        } else if (stopping.elapsed() > StopDeadlineMs(settings)) {
            const int open = pool.Connections();
            LogLine("stopping: " + std::to_string(open) + (open == 1 ? " connection" : " connections") +
                    " still not done after " + Seconds(stopping.elapsed()) + "; ending without waiting longer");
            // _Exit runs no destructors, so nothing on the way out can wait for a worker that is
            // still busy.
            std::_Exit(1);
        }
    });
    StopSignals stopSignals([&](const char* signal, int count) {
        if (count > 1) {
            LogLine(std::string(signal) + " again: stopping now, without waiting for the replies under way");
            std::_Exit(1);
        }
        LogLine(std::string(signal) + ": stopping; no new connections, the replies under way are finished first "
                "(at most " + Seconds(StopDeadlineMs(settings)) + ")");
        NotifyStopping("stopping: finishing the replies under way");
        listener.Stop();
        pool.Stop();
        // Must run before the poll starts, because the poll measures the deadline with it.
        stopping.start();
        stopPoll.start(kStopPollMs);
    });

    // Fed from this thread while every worker keeps coming back to its loop: a hung worker, or a
    // hung main thread, stops the feeding, and the service manager restarts the server.
    QTimer watchdog;
    bool fed = true;
    if (const auto interval = WatchdogInterval()) {
        pool.StartHeartbeats(kHeartbeat);
        QObject::connect(&watchdog, &QTimer::timeout, [&] {
            const WorkerPool::Absence away = pool.LongestAbsence();
            const bool hung = away.duration.count() > HungAfterMs(settings);
            if (hung && fed)
                LogLine("worker " + std::to_string(away.worker) + " has not come back from a call for " +
                        Seconds(away.duration.count()) + " (call_timeout_ms + " + Seconds(kHungMarginMs) +
                        "); no longer telling the service manager that the server is alive");
            else if (!hung && !fed)
                LogLine("worker " + std::to_string(away.worker) + " is back; telling the service manager again");
            // Keeps the last verdict, so a change is logged once and not at every tick.
            fed = !hung;
            if (fed) NotifyAlive();
        });
        // Half the interval leaves room for a late tick: 30 s gives one every 15 s. The floor
        // keeps 1 ms from halving to 0.
        watchdog.start(std::max<std::chrono::milliseconds>(interval.value() / 2, std::chrono::milliseconds(1)));
        NotifyAlive();
    }
    NotifyReady("serving on " + address + " with " + std::to_string(pool.Size()) + " worker threads");
    return QCoreApplication::exec();
}

}  // namespace appserver
