/*
 * Gives components their type ids, pooled storage, enabled switch and routine calls. Lifecycle
 * effects are left to the owning GameObject, whose RefreshComponent compares flags and runs the
 * callbacks due, while routines are handed to the object's scene.
 */
#include "Component.h"

#include <unordered_map>

#include "../assets/FieldVisitor.h"
#include "GameObject.h"
#include "Log.h"
#include "Scene.h"
#include "SmallObjectPool.h"
#include "Transform.h"

namespace engine {

Component::~Component() = default;

std::uint32_t detail::TypeIdFor(const std::type_info& type) {
    static std::unordered_map<const std::type_info*, std::uint32_t> byInfo;
    // Equal names may still be different types (internal linkage in different files):
    // type_info equality decides among the entries that share a name.
    static std::unordered_map<std::string,
                              std::vector<std::pair<const std::type_info*, std::uint32_t>>>
        byName;
    // Ids start at 1 because 0 marks an unattached component, and "no match" in the search below.
    static std::uint32_t next = 1;
    if (auto it = byInfo.find(&type); it != byInfo.end())
        return it->second;
    // If one type has two type_info objects, the first gets, say, id 5; the second misses byInfo,
    // compares equal here and reuses 5.
    auto& sameName = byName[type.name()];
    std::uint32_t id = 0;
    for (const auto& [info, known] : sameName) {
        if (*info == type)
            id = known;
    }
    if (id == 0) {
        id = next++;
        sameName.emplace_back(&type, id);
    }
    byInfo.emplace(&type, id);
    return id;
}

void* Component::operator new(std::size_t size) {
    return SmallObjectPool::Allocate(size);
}
void Component::operator delete(void* p, std::size_t size) noexcept {
    SmallObjectPool::Free(p, size);
}
// Bypassing the pool here obliges the aligned delete to bypass it too.
void* Component::operator new(std::size_t size, std::align_val_t alignment) {
    return ::operator new(size, alignment);
}
void Component::operator delete(void* p, std::size_t size, std::align_val_t alignment) noexcept {
    ::operator delete(p, size, alignment);
}

const std::string& Component::name() const {
    static const std::string kDetached;
    return gameObject_ != nullptr ? gameObject_->name() : kDetached;
}

bool Component::CompareTag(std::string_view tag) const {
    return gameObject_ != nullptr && gameObject_->CompareTag(tag);
}

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled)
        return;
    // Set before the refresh, which reads enabled_ to choose between OnEnable and OnDisable; on an
    // inactive object neither runs yet.
    enabled_ = enabled;
    if (gameObject_ != nullptr)
        gameObject_->RefreshComponent(*this);
}

void Component::Fields(FieldVisitor& visitor) {
    (void)visitor;
}

RoutineHandle Component::StartRoutine(Routine routine) {
    if (routine.done())
        return 0;
    // Passing this check also proves gameObject_ is non-null for the call below.
    if (!isActiveAndEnabled()) {
        Log::Error("StartRoutine: " + std::string(typeName()) + " on '" + name() +
                   "' is inactive or disabled; the routine was not started");
        return 0;
    }
    return gameObject_->scene().StartRoutineFor(*this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
    if (handle != 0 && routineCount_ > 0)
        gameObject_->scene().StopRoutineFor(*this, handle);
}

void Component::StopAllRoutines() {
    // RefreshComponent comes through here on every disable, so a zero count spares the scene call.
    if (routineCount_ > 0)
        gameObject_->scene().StopAllRoutinesFor(*this);
}

}  // namespace engine
