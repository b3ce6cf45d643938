#pragma once
// CanvasGroup: opacity and pointer behaviour of a whole subtree. Alphas multiply down the
// tree; a group that is not interactable makes every Button and Slider under it ignore
// presses and clicks; one that does not block raycasts lets presses through its subtree.
#include <cstdint>
#include <string_view>

#include "../engine/Component.h"

namespace engine {

class GameObject;

class CanvasGroup final : public ComponentOf<CanvasGroup> {
public:
    static constexpr std::string_view kTypeName = "CanvasGroup";
    CanvasGroup();
    ~CanvasGroup() override;
    void Fields(FieldVisitor& visitor) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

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
    /// Counts the groups made, woken, switched on or off and destroyed (any scene): while it
    /// stands still, a list of the groups above an object (CanvasGroupChain) is still complete.
    static std::uint64_t revision() { return revision_; }

private:
    static inline std::uint64_t revision_ = 0;  // inline: every button asks it every frame
    float alpha_ = 1;
};

}  // namespace engine
