/*
 * Counts events under a mutex and writes them as one summary line, from Note when an event finds
 * the interval over, or from Flush when no event has come to do it.
 */
#include "network/ThrottledLog.h"

#include "Log.h"

namespace appserver {

ThrottledLog::ThrottledLog(std::string what, std::chrono::seconds interval)
    : what_(std::move(what)), interval_(interval)
{
}

void ThrottledLog::Note(const std::string& detail)
{
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(mutex_);
    ++counted_;
    latest_ = detail;
    // With an interval of 10 s, events at 0, 3 and 12 s give two lines: "1 so far", then "2 in the
    // last 12 s".
    if (!logged_ || now - lastLine_ >= interval_) WriteLocked(now);
}

void ThrottledLog::Flush()
{
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(mutex_);
    if (counted_ > 0 && now - lastLine_ >= interval_) WriteLocked(now);
}

void ThrottledLog::WriteLocked(std::chrono::steady_clock::time_point now)
{
    const std::string span = logged_ ? "in the last " + std::to_string((now - lastLine_) / std::chrono::seconds(1)) + " s"
                                     : "so far";
    LogLine(what_ + ": " + std::to_string(counted_) + " " + span + " (latest: " + latest_ + ")");
    logged_ = true;
    lastLine_ = now;
    counted_ = 0;
}

}  // namespace appserver
