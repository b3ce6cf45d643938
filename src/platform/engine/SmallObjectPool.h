#pragma once
// SmallObjectPool: size-class free lists for components, so that components of one type sit
// side by side in memory and a pass over them reads memory in order (the per-frame passes are
// bound by cache misses, not by the calls). Main thread only, like the rest of the scene.
// Under AddressSanitizer it hands every request to the global allocator, so use-after-free
// bugs stay visible.
#include <cstddef>

namespace engine {

class SmallObjectPool {
public:
    static void* Allocate(std::size_t size);
    static void Free(void* p, std::size_t size) noexcept;
};

}  // namespace engine
