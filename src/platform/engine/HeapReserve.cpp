#include "HeapReserve.h"

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace engine {

bool ReserveHeap(std::size_t bytes) {
#if defined(__GLIBC__)
    // Nothing is mapped on its own below the C library's largest threshold (a fresh mapping
    // faults in every page again), and the heap's top is never trimmed back below the reserve.
    constexpr std::size_t kLargestMmapThreshold = std::size_t(32) << 20;
    if (bytes == 0 || bytes >= kLargestMmapThreshold)
        return false;
    if (mallopt(M_MMAP_THRESHOLD, int(kLargestMmapThreshold)) != 1 ||
        mallopt(M_TRIM_THRESHOLD, int(kLargestMmapThreshold * 2)) != 1) {
        return false;
    }
    // One block from the heap's top with a byte of every page written (through volatile: the
    // writes of a block freed at once are otherwise dropped as dead), then freed: it stays as
    // the top of the heap for the allocations to come.
    void* block = std::malloc(bytes);
    if (block == nullptr)
        return false;
    volatile unsigned char* bytesOf = static_cast<volatile unsigned char*>(block);
    constexpr std::size_t kSmallestPage = 4096;
    for (std::size_t at = 0; at < bytes; at += kSmallestPage)
        bytesOf[at] = 0;
    std::free(block);
    return true;
#else
    (void)bytes;
    return false;
#endif
}

}  // namespace engine
