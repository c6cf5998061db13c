#pragma once
#include "core/Api.h"

#include <cstddef>

namespace pf {

// Lists and replies of several megabytes are made and freed over and over (a list of clients
// fetched again, a report's rows): the memory is kept in the process for the next one instead
// of going back to the system and being faulted in anew each time, page by page. Blocks up to
// 32 MiB (the most the allocator allows) come from the heap rather than from a mapping of their
// own, and up to keepBytes freed at the top of the heap stay with it. The client's fetch of
// 100,000 clients end to end, five runs taking turns: 54 to 61 ms with the memory kept, 60 to
// 66 ms without, when page faults took a third of the client's time for the list (perf).
//
// Sets the allocator of the whole process: the program calls it once, before it starts work.
PF_API void KeepFreedMemory(std::size_t keepBytes);

// What a client program keeps (dgx-host, and the benchmarks that stand for it): about three
// lists of 100,000 clients, or the rows of a long report.
inline constexpr std::size_t kClientKeptFreedBytes = 64 * 1024 * 1024;

}  // namespace pf
