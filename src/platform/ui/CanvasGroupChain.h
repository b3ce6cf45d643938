#pragma once
// CanvasGroupChain: the CanvasGroups on one object and its ancestors, nearest first, for a
// component that asks every frame what they allow (a Button's tint). The chain is collected once
// and again only after a group was made, woken, switched, destroyed or any transform changed
// parents; the answers read the groups' live settings, so they equal a fresh walk's.
#include <cstdint>
#include <vector>

#include "../engine/Ref.h"
#include "CanvasGroup.h"

namespace engine {

class GameObject;

class CanvasGroupChain {
public:
    /// Same answer as CanvasGroup::EffectiveInteractable(object).
    bool Interactable(const GameObject& object);

private:
    /// Whether the chain still lists what a walk from `object` would find.
    bool Current() const;
    void Collect(const GameObject& object);

    std::vector<Ref<CanvasGroup>> groups_;
    std::uint64_t groupsRevision_ = 0;
    std::uint64_t parentingRevision_ = 0;
    bool collected_ = false;
};

}  // namespace engine
