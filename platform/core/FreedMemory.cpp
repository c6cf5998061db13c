/*
 * Sets two glibc malloc thresholds process-wide, capping keepBytes because mallopt takes an int.
 */
#include "core/FreedMemory.h"

#include <malloc.h>

#include <algorithm>
#include <climits>

namespace pf {

void KeepFreedMemory(std::size_t keepBytes)
{
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(std::min<std::size_t>(keepBytes, INT_MAX)));
}

}  // namespace pf
