/*
 * Rebuilds the list of groups from an object up to the root and records the two revisions that the
 * header compares to tell whether the list is current.
 */
#include "CanvasGroupChain.h"

#include "../engine/GameObject.h"
#include "../engine/Transform.h"

namespace engine {

void CanvasGroupChain::Collect(const GameObject& object) {
    groups_.clear();
    for (const Transform* t = &object.transform(); t != nullptr; t = t->parent()) {
        for (const auto& component : t->gameObject().components()) {
            // Disabled groups are listed too, since Allows checks enabled() at each question.
            if (detail::IsA<CanvasGroup>(*component))
                groups_.emplace_back(static_cast<CanvasGroup*>(component.get()));
        }
    }
    groupsRevision_ = CanvasGroup::revision();
    parentingRevision_ = Transform::parentingRevision();
    collected_ = true;
}

}  // namespace engine
