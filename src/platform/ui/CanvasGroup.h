#pragma once
// CanvasGroup: opacity and pointer behaviour of a whole subtree. Alphas multiply down the
// tree; a group that is not interactable makes every Button and Slider under it ignore
// presses and clicks; one that does not block raycasts lets presses through its subtree.
#include <string_view>

#include "../engine/Component.h"

namespace engine {

class GameObject;

class CanvasGroup final : public ComponentOf<CanvasGroup> {
public:
    static constexpr std::string_view kTypeName = "CanvasGroup";
    void Fields(FieldVisitor& visitor) override;

    /// 0..1 (settings outside are clamped).
    float alpha() const;
    void setAlpha(float a);
    bool interactable = true;
    bool blocksRaycasts = true;

    /// Product of the alphas of the enabled groups on `object` and its ancestors.
    static float EffectiveAlpha(const GameObject& object);
    /// No enabled group on `object` or an ancestor has interactable off.
    static bool EffectiveInteractable(const GameObject& object);
    /// No enabled group on `object` or an ancestor has blocksRaycasts off or alpha 0: the
    /// subtree can be hit by a pointer press.
    static bool EffectiveHittable(const GameObject& object);

private:
    float alpha_ = 1;
};

}  // namespace engine
