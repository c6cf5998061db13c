#pragma once
#include <atomic>
#include <cstddef>

namespace appserver {

// One budget for the request and reply bytes that all connections hold at once: what a peer
// has sent of a request not yet whole, and replies waiting for a peer to read them. A peer that
// would take the server beyond it is closed, and the others go on being served. Part of the
// budget is the reserve the allocator keeps for the next replies once they are freed; the
// last part of what is left is open only to connections holding little, so that the ordinary
// small calls of good clients still fit while a few greedy peers hold the rest. Safe from any
// thread.
class MemoryBudget {
public:
    explicit MemoryBudget(std::size_t bytes);

    // More for a connection that would then hold heldAfter in all; false, and nothing taken,
    // when that would go beyond the budget.
    bool Take(std::size_t more, std::size_t heldAfter);
    void Give(std::size_t bytes);

    std::size_t Used() const { return used_.load(std::memory_order_relaxed); }
    std::size_t Bytes() const { return bytes_; }
    // Freed memory up to this much stays in the process for the next replies.
    std::size_t Reserve() const { return bytes_ / 8; }

    // Hands freed memory beyond the reserve back to the system; for when a connection that held
    // much has gone. At most once a second, whatever the number of callers: one that comes
    // sooner is left to ReturnWhenAsked, which a timer calls every second.
    void ReturnFreedMemory();
    void ReturnWhenAsked();

    // A connection holding at most this much may use the last part of the budget.
    static constexpr std::size_t kSmallHolding = 1024 * 1024;

private:
    const std::size_t bytes_;
    const std::size_t forAll_;    // for every connection: the budget less the reserve
    const std::size_t forLarge_;  // for one holding more than kSmallHolding
    std::atomic<std::size_t> used_{0};
    std::atomic<long long> lastReturnMs_{0};
    std::atomic<bool> asked_{false};
};

// What one connection holds of the budget.
class BudgetShare {
public:
    explicit BudgetShare(MemoryBudget* budget) : budget_(budget) {}
    ~BudgetShare() { HoldAtMost(0); }
    BudgetShare(BudgetShare&& other) noexcept : budget_(other.budget_), held_(other.held_) { other.held_ = 0; }
    BudgetShare(const BudgetShare&) = delete;
    BudgetShare& operator=(const BudgetShare&) = delete;

    // The connection now holds total bytes; false when the budget cannot take the growth, and
    // then what it held stays as it was.
    bool Hold(std::size_t total);
    // Gives back down to total; never fails.
    void HoldAtMost(std::size_t total);
    std::size_t Held() const { return held_; }

private:
    MemoryBudget* budget_;
    std::size_t held_ = 0;
};

}  // namespace appserver
