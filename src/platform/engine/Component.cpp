#include "Component.h"

#include "../assets/FieldVisitor.h"
#include "GameObject.h"
#include "Log.h"
#include "Scene.h"
#include "SmallObjectPool.h"
#include "Transform.h"

namespace engine {

Component::~Component() = default;

void* Component::operator new(std::size_t size) {
    return SmallObjectPool::Allocate(size);
}
void Component::operator delete(void* p, std::size_t size) noexcept {
    SmallObjectPool::Free(p, size);
}
void* Component::operator new(std::size_t size, std::align_val_t alignment) {
    return ::operator new(size, alignment);
}
void Component::operator delete(void* p, std::size_t size, std::align_val_t alignment) noexcept {
    ::operator delete(p, size, alignment);
}

Transform& Component::transform() const {
    return gameObject_->transform();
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
    enabled_ = enabled;
    if (gameObject_ != nullptr)
        gameObject_->RefreshComponent(*this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && gameObject_ != nullptr && gameObject_->activeInHierarchy();
}

void Component::Fields(FieldVisitor& visitor) {
    (void)visitor;
}

RoutineHandle Component::StartRoutine(Routine routine) {
    if (routine.done())
        return 0;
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
    if (routineCount_ > 0)
        gameObject_->scene().StopAllRoutinesFor(*this);
}

}  // namespace engine
