// The heap reserve: memory taken at start-up is handed out again without page faults, large
// blocks included. Minor faults are counted by the kernel per process; the test allows a few for
// the allocator's own bookkeeping and for whatever else the process touches meanwhile.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/engine/HeapReserve.h"

namespace {

long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

struct Freed {
    void operator()(void* p) const { std::free(p); }
};

TEST(HeapReserve, LaterAllocationsUpToTheReserveTouchNoNewPages) {
#if defined(__SANITIZE_ADDRESS__) || !defined(__GLIBC__)
    GTEST_SKIP() << "the reserve works on the C library's own allocator";
#else
    constexpr std::size_t kReserve = std::size_t(8) << 20;
    ASSERT_TRUE(engine::ReserveHeap(kReserve));
    // Small blocks, and one that the allocator would otherwise map on its own.
    std::vector<std::unique_ptr<unsigned char, Freed> > blocks;
    const long before = MinorFaults();
    std::size_t pages = 0;
    for (std::size_t size : {std::size_t(2) << 20, std::size_t(64) << 10}) {
        for (int i = 0; i < (size > (std::size_t(1) << 20) ? 1 : 48); ++i) {
            auto* block = static_cast<unsigned char*>(std::malloc(size));
            ASSERT_NE(block, nullptr);
            for (std::size_t at = 0; at < size; at += 4096)
                block[at] = 1;
            pages += size / 4096;
            blocks.emplace_back(block);
        }
    }
    const long faults = MinorFaults() - before;
    EXPECT_LT(faults, long(pages / 10)) << pages << " pages written";
#endif
}

TEST(HeapReserve, RefusesWhatTheAllocatorCannotKeep) {
    EXPECT_FALSE(engine::ReserveHeap(0));
    EXPECT_FALSE(engine::ReserveHeap(std::size_t(64) << 20));
}

}  // namespace
