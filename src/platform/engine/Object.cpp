#include "Object.h"

#include <cassert>
#include <vector>

namespace engine {

detail::HandleSlot* detail::gHandleSlots = nullptr;
std::uint32_t detail::gHandleSlotCount = 0;

namespace {

// One slot per live Object. A freed slot's generation is bumped so stale handles miss; the
// generation skips 0, which marks the empty handle.
using Slot = detail::HandleSlot;

struct HandleTable {
    // Room for a level's objects, components and assets from the start: growing the table
    // from one slot copied it a dozen times while a level loads. Reserved pages the table has
    // not reached yet cost nothing.
    static constexpr std::size_t kInitialSlots = 4096;

    HandleTable() {
        slots.reserve(kInitialSlots);
        slots.emplace_back();  // slot 0 is never handed out
        freeList.reserve(kInitialSlots);
    }

    std::vector<Slot> slots;
    std::vector<std::uint32_t> freeList;
    std::size_t live = 0;
};

HandleTable& Table() {
    static HandleTable table;
    return table;
}

}  // namespace

Object::Object() {
    HandleTable& table = Table();
    if (!table.freeList.empty()) {
        handleIndex_ = table.freeList.back();
        table.freeList.pop_back();
    } else {
        handleIndex_ = static_cast<std::uint32_t>(table.slots.size());
        table.slots.emplace_back();
        detail::gHandleSlots = table.slots.data();
        detail::gHandleSlotCount = static_cast<std::uint32_t>(table.slots.size());
    }
    Slot& slot = table.slots[handleIndex_];
    slot.object = this;
    handleGeneration_ = slot.generation;
    ++table.live;
}

Object::~Object() {
    HandleTable& table = Table();
    Slot& slot = table.slots[handleIndex_];
    assert(slot.object == this);
    slot.object = nullptr;
    if (++slot.generation == 0)
        slot.generation = 1;
    table.freeList.push_back(handleIndex_);
    --table.live;
}

std::size_t Object::LiveCount() {
    return Table().live;
}

}  // namespace engine
