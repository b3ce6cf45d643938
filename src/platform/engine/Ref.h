#pragma once
// Ref<T>: the weak, checked handle through which anything outside the owner keeps hold of a
// scene object, a component or an asset. It reads as empty once its target is destroyed.
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>

#include "Object.h"

namespace engine {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {
        if (target != nullptr) {
            index_ = static_cast<const Object*>(target)->handleIndex();
            generation_ = static_cast<const Object*>(target)->handleGeneration();
        }
    }
    Ref(T& target) : Ref(&target) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.get()) {}

    /// The target, or nullptr once it has been destroyed (or for an empty Ref).
    T* get() const {
        if (generation_ == 0)
            return nullptr;
        Object* object = Object::Resolve(index_, generation_);
        if constexpr (std::is_same_v<std::remove_cv_t<T>, Object>) {
            return object;
        } else {
            return static_cast<T*>(object);
        }
    }
    explicit operator bool() const { return get() != nullptr; }
    /// Dereferencing a dead handle is a programming error.
    T* operator->() const {
        T* target = get();
        assert(target != nullptr && "Ref dereferenced after its target was destroyed");
        return target;
    }
    T& operator*() const { return *operator->(); }

    /// The same target seen as U, or an empty Ref when it is not a U (or is gone).
    template <class U>
    Ref<U> As() const {
        return Ref<U>(dynamic_cast<U*>(get()));
    }

    void reset() { index_ = generation_ = 0; }

    /// Two Refs are equal when they were taken from the same object; a dead Ref equals only
    /// other Refs to the same, now dead, object.
    template <class U>
    bool operator==(const Ref<U>& other) const {
        return index_ == other.rawIndex() && generation_ == other.rawGeneration();
    }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

    std::uint32_t rawIndex() const { return index_; }
    std::uint32_t rawGeneration() const { return generation_; }

private:
    std::uint32_t index_ = 0;
    std::uint32_t generation_ = 0;  // 0 marks the empty handle; live slots start at 1
};

}  // namespace engine

template <class T>
struct std::hash<engine::Ref<T>> {
    std::size_t operator()(const engine::Ref<T>& ref) const noexcept {
        return (std::size_t(ref.rawGeneration()) << 32) ^ ref.rawIndex();
    }
};
