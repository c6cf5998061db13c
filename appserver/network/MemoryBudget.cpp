#include "network/MemoryBudget.h"

#include <malloc.h>

#include <chrono>

namespace appserver {

MemoryBudget::MemoryBudget(std::size_t bytes)
    : bytes_(bytes), forAll_(bytes - bytes / 8), forLarge_(forAll_ - bytes / 16)
{
}

bool MemoryBudget::Take(std::size_t more, std::size_t heldAfter)
{
    const std::size_t limit = heldAfter > kSmallHolding ? forLarge_ : forAll_;
    std::size_t used = used_.load(std::memory_order_relaxed);
    do {
        if (used + more > limit) return false;
    } while (!used_.compare_exchange_weak(used, used + more, std::memory_order_relaxed));
    return true;
}

void MemoryBudget::Give(std::size_t bytes) { used_.fetch_sub(bytes, std::memory_order_relaxed); }

void MemoryBudget::ReturnFreedMemory()
{
    const long long now = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now().time_since_epoch())
                              .count();
    long long last = lastReturnMs_.load(std::memory_order_relaxed);
    if (now - last < 1000 || !lastReturnMs_.compare_exchange_strong(last, now)) {
        asked_ = true;  // the buffers of those that go meanwhile are handed back a moment later
        return;
    }
    asked_ = false;
    // The allocator hands back free pages of every thread's heap, keeping the reserve at the
    // top of the main one; without it, memory freed in the middle of a heap stays with us.
    if (mallinfo2().fordblks > Reserve()) malloc_trim(Reserve());
}

void MemoryBudget::ReturnWhenAsked()
{
    if (asked_) ReturnFreedMemory();
}

bool BudgetShare::Hold(std::size_t total)
{
    if (total <= held_) {
        HoldAtMost(total);
        return true;
    }
    if (budget_ && !budget_->Take(total - held_, total)) return false;
    held_ = total;
    return true;
}

void BudgetShare::HoldAtMost(std::size_t total)
{
    if (total >= held_) return;
    if (budget_) budget_->Give(held_ - total);
    held_ = total;
}

}  // namespace appserver
