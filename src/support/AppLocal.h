#pragma once
// AppLocal<T>(): state that lives as long as one running engine::Application ("process-wide" in
// the game's terms), made on first use. Tests run many applications in one process; each starts
// with fresh state.
#include <memory>
#include <typeindex>

namespace racer {

namespace applocal_detail {
/// The slot of `type` in the current application (made empty if absent), or nullptr if no
/// application is running.
std::shared_ptr<void>* Slot(std::type_index type);
/// The slot if it exists already; never makes anything (safe while a scene is torn down).
std::shared_ptr<void>* ExistingSlot(std::type_index type);
}  // namespace applocal_detail

/// The current application's T; a default T (not kept) when no application is running or it
/// is being destroyed.
template <class T>
T& AppLocal() {
    std::shared_ptr<void>* slot = applocal_detail::Slot(typeid(T));
    if (slot == nullptr) {
        thread_local T detached{};
        detached = T{};
        return detached;
    }
    if (!*slot)
        *slot = std::make_shared<T>();
    return *static_cast<T*>(slot->get());
}

/// The current application's T if it was made already, else nullptr.
template <class T>
T* AppLocalIfAny() {
    std::shared_ptr<void>* slot = applocal_detail::ExistingSlot(typeid(T));
    return slot != nullptr && *slot ? static_cast<T*>(slot->get()) : nullptr;
}

}  // namespace racer
