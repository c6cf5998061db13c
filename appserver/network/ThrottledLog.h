#pragma once
#include <chrono>
#include <mutex>
#include <string>

namespace appserver {

// The log line of an event a peer can cause thousands of times a second (a refused connection,
// a failed accept): the first goes out at once, the rest are counted and go out as one line per
// interval, so that an attack cannot flood the log nor hide in it. Safe from any thread.
class ThrottledLog {
public:
    explicit ThrottledLog(std::string what, std::chrono::seconds interval = std::chrono::seconds(10));
    // One more; detail tells this one apart (an address, a reason) and is shown for the latest.
    void Note(const std::string& detail);
    // Writes what was counted since the last line, once the interval has passed; for a timer,
    // so that the last burst is told even when no event follows it.
    void Flush();
    std::chrono::seconds Interval() const { return interval_; }

private:
    void WriteLocked(std::chrono::steady_clock::time_point now);

    const std::string what_;
    const std::chrono::seconds interval_;
    std::mutex mutex_;
    std::chrono::steady_clock::time_point lastLine_{};
    bool logged_ = false;
    long counted_ = 0;
    std::string latest_;
};

}  // namespace appserver
