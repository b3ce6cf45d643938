#pragma once
// CanvasGroupChain: the CanvasGroups on one object and its ancestors, nearest first, for a
// component that asks every frame what they allow (a Button's tint). The chain is collected once
// and again only after a group was made, woken, switched, destroyed or any transform changed
// parents; the answers read the groups' live settings, so they equal a fresh walk's.
#include <cstdint>
#include <vector>

#include "../engine/Ref.h"
#include "../engine/Transform.h"
#include "CanvasGroup.h"

namespace engine {

class GameObject;

class CanvasGroupChain {
public:
    /// Same answer as CanvasGroup::EffectiveInteractable(object). In line: every button asks
    /// at every frame, and the chain is nearly always current.
    bool Interactable(const GameObject& object) {
        if (!Current())
            Collect(object);
        return Allows(object);
    }

private:
    /// Whether the chain still lists what a walk from `object` would find.
    bool Current() const {
        return collected_ && groupsRevision_ == CanvasGroup::revision() &&
               parentingRevision_ == Transform::parentingRevision();
    }
    void Collect(const GameObject& object);
    /// The answer from the collected groups' live settings.
    bool Allows(const GameObject& object) const {
        for (const Ref<CanvasGroup>& ref : groups_) {
            const CanvasGroup* group = ref.get();
            if (group == nullptr)  // going away without a revision yet: ask the tree itself
                return CanvasGroup::EffectiveInteractable(object);
            if (group->enabled() && !group->interactable)
                return false;  // the nearest enabled group that forbids it decides
        }
        return true;
    }

    std::vector<Ref<CanvasGroup>> groups_;
    std::uint64_t groupsRevision_ = 0;
    std::uint64_t parentingRevision_ = 0;
    bool collected_ = false;
};

}  // namespace engine
