// The engine's own allocators: the handle table every Object takes a slot in, and the size-class
// pool components live in. Both are process-wide, so these tests only assume what holds whatever
// other tests made before them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SmallObjectPool.h"

namespace {

class Named final : public engine::Object {
public:
    explicit Named(int id) : name_(std::to_string(id)) {}
    const std::string& name() const override { return name_; }

private:
    std::string name_;
};

// Refs taken before the table grows past its first block, and past several doublings, still
// find their objects; a destroyed object's Ref reads empty and a slot handed out again does
// not revive it.
TEST(HandleTable, RefsSurviveGrowthAndMissAfterDestruction) {
    constexpr int kObjects = 20000;  // well past the table's initial room
    std::vector<std::unique_ptr<Named>> objects;
    std::vector<engine::Ref<Named>> refs;
    const std::size_t liveBefore = engine::Object::LiveCount();
    for (int i = 0; i < kObjects; ++i) {
        objects.push_back(std::make_unique<Named>(i));
        refs.emplace_back(objects.back().get());
    }
    EXPECT_EQ(engine::Object::LiveCount(), liveBefore + kObjects);
    for (int i = 0; i < kObjects; ++i)
        ASSERT_EQ(refs[i].get(), objects[i].get()) << "object " << i;

    // Free every third object, then make as many new ones: they reuse the freed slots.
    for (int i = 0; i < kObjects; i += 3)
        objects[i].reset();
    std::vector<std::unique_ptr<Named>> reborn;
    for (int i = 0; i < kObjects; i += 3)
        reborn.push_back(std::make_unique<Named>(-i));
    for (int i = 0; i < kObjects; ++i) {
        if (i % 3 == 0)
            ASSERT_EQ(refs[i].get(), nullptr) << "object " << i;
        else
            ASSERT_EQ(refs[i].get(), objects[i].get()) << "object " << i;
    }
    for (const auto& o : reborn)
        ASSERT_EQ(engine::Ref<Named>(o.get()).get(), o.get());
}

// Blocks of one size class, across several chunks and with frees in between, never overlap:
// each keeps the bytes written into it until it is freed, and is aligned for any component.
TEST(SmallObjectPool, BlocksOfAClassNeverOverlapAcrossChunks) {
    struct Case {
        std::size_t size;
        int count;
    };
    // Sizes that round up to a class, hit one exactly, and the largest pooled size; counts that
    // span several 64 KB chunks.
    const Case cases[] = {{1, 9000}, {40, 4000}, {48, 4000}, {1000, 300}, {1024, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE("size " + std::to_string(c.size));
        std::vector<unsigned char*> blocks;
        auto fill = [&](std::size_t i) { std::memset(blocks[i], int(i * 7 + 1) & 0xff, c.size); };
        auto intact = [&](std::size_t i) {
            const unsigned char want = static_cast<unsigned char>(int(i * 7 + 1) & 0xff);
            return std::all_of(blocks[i], blocks[i] + c.size,
                               [&](unsigned char b) { return b == want; });
        };
        for (int i = 0; i < c.count; ++i) {
            blocks.push_back(
                static_cast<unsigned char*>(engine::SmallObjectPool::Allocate(c.size)));
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(blocks.back()) % 16, 0u);
            fill(blocks.size() - 1);
        }
        // Free every other block, then take as many again: the new ones take the freed places
        // or fresh memory, never a live block's.
        for (std::size_t i = 0; i < blocks.size(); i += 2) {
            engine::SmallObjectPool::Free(blocks[i], c.size);
            blocks[i] = nullptr;
        }
        for (std::size_t i = 0; i < blocks.size(); i += 2) {
            blocks[i] = static_cast<unsigned char*>(engine::SmallObjectPool::Allocate(c.size));
            fill(i);
        }
        for (int i = 0; i < c.count / 2; ++i) {
            blocks.push_back(
                static_cast<unsigned char*>(engine::SmallObjectPool::Allocate(c.size)));
            fill(blocks.size() - 1);
        }
        for (std::size_t i = 0; i < blocks.size(); ++i)
            ASSERT_TRUE(intact(i)) << "block " << i << " was overwritten";
        std::vector<unsigned char*> sorted = blocks;
        std::sort(sorted.begin(), sorted.end());
        for (std::size_t i = 1; i < sorted.size(); ++i)
            ASSERT_GE(sorted[i] - sorted[i - 1], std::ptrdiff_t(c.size));
        for (unsigned char* b : blocks)
            engine::SmallObjectPool::Free(b, c.size);
    }
}

}  // namespace
