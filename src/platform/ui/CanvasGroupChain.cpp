#include "CanvasGroupChain.h"

#include "../engine/GameObject.h"
#include "../engine/Transform.h"

namespace engine {

bool CanvasGroupChain::Current() const {
    return collected_ && groupsRevision_ == CanvasGroup::revision() &&
           parentingRevision_ == Transform::parentingRevision();
}

void CanvasGroupChain::Collect(const GameObject& object) {
    groups_.clear();
    for (const Transform* t = &object.transform(); t != nullptr; t = t->parent()) {
        for (const auto& component : t->gameObject().components()) {
            if (detail::IsA<CanvasGroup>(*component))
                groups_.emplace_back(static_cast<CanvasGroup*>(component.get()));
        }
    }
    groupsRevision_ = CanvasGroup::revision();
    parentingRevision_ = Transform::parentingRevision();
    collected_ = true;
}

bool CanvasGroupChain::Interactable(const GameObject& object) {
    if (!Current())
        Collect(object);
    bool result = true;
    for (const Ref<CanvasGroup>& ref : groups_) {
        const CanvasGroup* group = ref.get();
        if (group == nullptr)  // going away without a revision yet: ask the tree itself
            return CanvasGroup::EffectiveInteractable(object);
        if (group->enabled()) {
            result = group->interactable;
            if (!result)
                break;
        }
    }
    return result;
}

}  // namespace engine
