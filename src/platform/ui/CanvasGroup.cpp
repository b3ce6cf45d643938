/*
 * Answers what the enabled groups on an object and its ancestors amount to together: opacity,
 * reaction to presses and pointer hits. The three Effective functions share one upward walk and
 * gather their result in a captured local. The constructor, destructor and life-cycle methods just
 * advance a shared counter, which tells CanvasGroupChain when its collected list is out of date.
 */
#include "CanvasGroup.h"

#include <algorithm>
#include <cmath>

#include "../assets/FieldVisitor.h"
#include "../engine/GameObject.h"
#include "../engine/Transform.h"

namespace engine {

namespace {

float Clamp01(float v) {
    // NaN is tested first because its comparisons are false, so a clamp would not replace it.
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

// Calls fn for every enabled group on `object` and its ancestors; stops when fn returns false.
// (Buttons ask this every frame: the components are walked in place, nothing is collected.)
template <class Fn>
void ForEachGroup(const GameObject& object, Fn fn) {
    for (const Transform* t = &object.transform(); t != nullptr; t = t->parent()) {
        for (const auto& component : t->gameObject().components()) {
            if (!detail::IsA<CanvasGroup>(*component))
                continue;
            const auto& group = static_cast<const CanvasGroup&>(*component);
            // A disabled group is passed over without ending the walk, so groups further up still
            // count.
            if (group.enabled() && !fn(group))
                return;
        }
    }
}

}  // namespace

CanvasGroup::CanvasGroup() {
    ++revision_;
}
CanvasGroup::~CanvasGroup() {
    ++revision_;
}
void CanvasGroup::Awake() {
    ++revision_;
}
void CanvasGroup::OnEnable() {
    ++revision_;
}
void CanvasGroup::OnDisable() {
    ++revision_;
}
void CanvasGroup::OnDestroy() {
    ++revision_;
}
void CanvasGroup::Fields(FieldVisitor& visitor) {
    Component::Fields(visitor);
    visitor.Field("alpha", alpha_, {"opacity of the subtree, 0..1"});
    visitor.Field("interactable", interactable, {"buttons and sliders below react"});
    visitor.Field("blocksRaycasts", blocksRaycasts, {"the subtree can be hit by pointer presses"});
}

float CanvasGroup::alpha() const {
    // Clamped on reading as well as in setAlpha, because Fields hands the raw member to the
    // visitor.
    return Clamp01(alpha_);
}
void CanvasGroup::setAlpha(float a) {
    alpha_ = Clamp01(a);
}

float CanvasGroup::EffectiveAlpha(const GameObject& object) {
    float alpha = 1;
    ForEachGroup(object, [&alpha](const CanvasGroup& g) {
        // Returns true to reach the root: 0.5 on the object and 0.5 on its parent give 0.25.
        alpha *= g.alpha();
        return true;
    });
    return alpha;
}

bool CanvasGroup::EffectiveInteractable(const GameObject& object) {
    bool result = true;
    ForEachGroup(object, [&result](const CanvasGroup& g) {
        // The answer doubles as the stop signal: the first group that forbids ends the walk. With
        // no enabled group the initial true stands.
        result = g.interactable;
        return result;
    });
    return result;
}

bool CanvasGroup::EffectiveHittable(const GameObject& object) {
    bool result = true;
    ForEachGroup(object, [&result](const CanvasGroup& g) {
        // Tests each group's own alpha, not the product: 0.01 can still be hit, 0 cannot.
        result = g.blocksRaycasts && g.alpha() > 0;
        return result;
    });
    return result;
}

}  // namespace engine
