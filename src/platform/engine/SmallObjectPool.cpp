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

struct Pools {
    std::array<FreeSlot*, kLargest / kGranule + 1> free{};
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
    FreeSlot*& head = ThePools().free[sizeClass];
    if (head == nullptr) {
        // A new chunk, threaded so that slots are handed out in rising address order.
        const std::size_t slot = sizeClass * kGranule;
        const std::size_t count = kChunkBytes / slot;
        auto* chunk = static_cast<unsigned char*>(::operator new(count* slot));
        for (std::size_t i = count; i-- > 0;) {
            auto* s = reinterpret_cast<FreeSlot*>(chunk + i * slot);
            s->next = head;
            head = s;
        }
    }
    FreeSlot* s = head;
    head = s->next;
    return s;
}

void SmallObjectPool::Free(void* p, std::size_t size) noexcept {
    if (p == nullptr)
        return;
    if (!kPooled || size == 0 || size > kLargest) {
        ::operator delete(p);
        return;
    }
    FreeSlot*& head = ThePools().free[ClassOf(size)];
    auto* s = static_cast<FreeSlot*>(p);
    s->next = head;
    head = s;
}

}  // namespace engine
