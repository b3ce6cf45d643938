#pragma once
// PoolAllocator: a standard allocator over SmallObjectPool, for the small lists every scene
// object keeps (its components): a level makes thousands of them at once, and a pool slot
// costs a fraction of a first-time heap block.
#include <cstddef>

#include "SmallObjectPool.h"

namespace engine {

template <class T>
class PoolAllocator {
public:
    using value_type = T;

    PoolAllocator() = default;
    template <class U>
    PoolAllocator(const PoolAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) { return static_cast<T*>(SmallObjectPool::Allocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { SmallObjectPool::Free(p, n * sizeof(T)); }

    template <class U>
    bool operator==(const PoolAllocator<U>&) const noexcept {
        return true;  // one pool for all: any instance frees what another allocated
    }
};

}  // namespace engine
