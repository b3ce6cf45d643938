#pragma once
// The process's working memory, taken from the system once at start-up.
#include <cstddef>

namespace engine {

/// Makes the heap hold `bytes` of memory the system has already backed with pages, and keeps
/// it: allocations up to that much (large buffers included) are then served without a page
/// fault, so the first level entry does not stall on hundreds of them, and memory freed later
/// stays with the heap instead of being handed back and faulted in again. Call it before
/// anything large is allocated. Where the C library offers no such control it does nothing
/// and returns false.
bool ReserveHeap(std::size_t bytes);

}  // namespace engine
