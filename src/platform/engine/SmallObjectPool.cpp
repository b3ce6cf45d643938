#include "SmallObjectPool.h"

#include <array>
#include <new>

namespace engine {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

constexpr std::size_t kGranule = 16;  // slot sizes are multiples of this (and so aligned to it)
constexpr std::size_t kLargest = 1024;
constexpr std::size_t kChunkBytes = 64 * 1024;

struct FreeSlot {
    FreeSlot* next;
};

// A size class hands out its freed slots first (last freed first), then the untouched rest of
// its newest chunk in rising address order. The rest is not threaded onto the free list ahead
// of time: that wrote into every slot, so a class of a few objects took its whole chunk's pages.
struct SizeClass {
    FreeSlot* free = nullptr;
    unsigned char* fresh = nullptr;  // next untouched slot of the newest chunk
    unsigned char* freshEnd = nullptr;
};

struct Pools {
    std::array<SizeClass, kLargest / kGranule + 1> classes{};
};

// Never destroyed: components may outlive any static destructor order at exit.
Pools& ThePools() {
    static Pools* pools = new Pools();
    return *pools;
}

std::size_t ClassOf(std::size_t size) {
    return (size + kGranule - 1) / kGranule;
}

}  // namespace

void* SmallObjectPool::Allocate(std::size_t size) {
    if (!kPooled || size == 0 || size > kLargest)
        return ::operator new(size);
    const std::size_t sizeClass = ClassOf(size);
    SizeClass& pool = ThePools().classes[sizeClass];
    if (FreeSlot* s = pool.free) {
        pool.free = s->next;
        return s;
    }
    const std::size_t slot = sizeClass * kGranule;
    if (pool.fresh == pool.freshEnd) {
        const std::size_t count = kChunkBytes / slot;
        pool.fresh = static_cast<unsigned char*>(::operator new(count* slot));
        pool.freshEnd = pool.fresh + count * slot;
    }
    void* s = pool.fresh;
    pool.fresh += slot;
    return s;
}

void SmallObjectPool::Free(void* p, std::size_t size) noexcept {
    if (p == nullptr)
        return;
    if (!kPooled || size == 0 || size > kLargest) {
        ::operator delete(p);
        return;
    }
    FreeSlot*& head = ThePools().classes[ClassOf(size)].free;
    auto* s = static_cast<FreeSlot*>(p);
    s->next = head;
    head = s;
}

}  // namespace engine
