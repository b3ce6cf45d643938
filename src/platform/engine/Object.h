#pragma once
// Base of everything a Ref<T> can point at: scene objects, components and loaded assets.
#include <cstdint>
#include <string>

namespace engine {

class Object;

namespace detail {
/// A slot of the process-wide handle table (see Object).
struct HandleSlot {
    Object* object = nullptr;
    std::uint32_t generation = 1;
};
/// The table's slots as Object.cpp last laid them out, for the inline Object::Resolve. Plain
/// pointers, so they read as an empty table before the first Object is made.
extern HandleSlot* gHandleSlots;
extern std::uint32_t gHandleSlotCount;
}  // namespace detail

/// Every Object takes a slot in one process-wide handle table on construction and frees it
/// (bumping the slot's generation) on destruction, so a Ref to it reads as empty afterwards.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    std::uint32_t handleIndex() const { return handleIndex_; }
    std::uint32_t handleGeneration() const { return handleGeneration_; }

    /// Display name; for a component, its scene object's name.
    virtual const std::string& name() const = 0;

    /// The live object in slot `index` if its generation still matches, else nullptr.
    static Object* Resolve(std::uint32_t index, std::uint32_t generation) {
        if (index >= detail::gHandleSlotCount)
            return nullptr;
        const detail::HandleSlot& slot = detail::gHandleSlots[index];
        return slot.generation == generation ? slot.object : nullptr;
    }
    /// Number of live objects of every kind (scene objects, components, assets).
    static std::size_t LiveCount();

private:
    std::uint32_t handleIndex_ = 0;
    std::uint32_t handleGeneration_ = 0;
};

}  // namespace engine
