#pragma once
// MainUI: the race display on the root of "GUI/main_ui": gold counter, level and progress bar,
// start button and countdown, role buttons, settings button, result panel and gold reward.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/EventManager.h"
#include "platform/assets/FieldVisitor.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Transform.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Button.h"
#include "ui/PlayerRacerLookup.h"

namespace engine {
class Image;
}  // namespace engine

namespace racer {

class MainUI final : public engine::ComponentOf<MainUI> {
public:
    static constexpr std::string_view kTypeName = "MainUI";

    /// Finds the named children, hides the role buttons, subscribes GAME_OVER, PLAYER_RANKING
    /// and PLAYER_LVL_PROGRESS.
    void Awake() override;
    /// Lays out the role buttons, writes gold and level texts, wires every button.
    void Start() override;
    /// Fades the role buttons out while the race waits for its result.
    void Update() override;
    /// Kills every recorded tween (no completion runs) and leaves the event bus.
    void OnDestroy() override;

    /// The countdown image for a count: 3 "ui_three" ... 0 "ui_go", anything else "one".
    static std::string_view getSpriteName(float count);
    /// Local x of role button `a` of `n`, each of width `w`, in a centred row with 40-unit gaps.
    static float RoleButtonX(float w, int n, int a);

    // Read-only views for tests and tools.
    bool buttonsSelectable() const { return isBtnSelect; }
    bool passed() const { return isPass; }
    float rewardOfPass() const { return passGold; }
    std::size_t recordedTweens() const { return tweenList.size(); }
    const std::vector<engine::Ref<engine::Transform>>& ranking() const { return rankList; }

    /// Shows "Guide" and pulses "FingerImage" (nothing triggers it by default).
    void ShowGuide();
    /// Hides "Guide" and stops the pulse, leaving the finger at its rest size.
    void HideGuide();

private:
    void initRoleBtn();
    void initLvlProgress();
    void OnSelect(int index);
    engine::Routine CountDown(float time);
    void ShowCount(float time, engine::Transform& image);
    void Finale();
    void OnStartClick();
    void OnRewardClick(float factor);
    void OnAgainClick();
    void PlayGoldEffect(float gold);
    void cleanAllSequence();

    void OnPlayerLvlProgress(const EventArgs& data);
    void OnGameOver(const EventArgs& data);
    void OnGameRanking(const EventArgs& data);

    void Subscribe(const engine::Ref<engine::Transform>& button, std::function<void()> action);
    void SetButtonInteractable(const engine::Ref<engine::Transform>& button, bool on);

    engine::Ref<engine::Transform> startButton;
    engine::Ref<engine::Transform> guide;
    engine::Ref<engine::Transform> countDown;
    engine::Ref<engine::Transform> settle;
    engine::Ref<engine::Transform> threeButton;
    engine::Ref<engine::Transform> oneButton;
    engine::Ref<engine::Transform> flag;
    engine::Ref<engine::Transform> againButton;
    engine::Ref<engine::Transform> user;
    engine::Ref<engine::Transform> setupTransform;  // "setup"
    engine::Ref<engine::Transform> setupBtn;
    engine::Ref<engine::Transform> LevelText;
    engine::Ref<engine::Transform> LvlProgress;
    engine::Ref<engine::Transform> bgPanel;
    engine::Ref<engine::Transform> roles;
    std::vector<engine::Ref<engine::Transform>> roleList;
    std::vector<engine::Ref<engine::Transform>> rankList;
    std::vector<engine::Tween> tweenList;
    bool isBtnSelect = false;
    bool isPass = false;
    float passGold = 0;

    engine::Tween fillTween_;  // the newest progress-bar tween
    // Its entry in tweenList: each new progress tween takes the place of the one it ends, so
    // the list does not grow by one every frame of a race.
    std::optional<std::size_t> fillSlot_;
    // What the progress bar reads every frame, looked up again only once gone or changed.
    engine::Ref<engine::Image> progressFill_;
    engine::Ref<engine::Image> fillTweenImage_;  // the image fillTween_ fills
    PlayerRacerLookup progressRacer_;
    engine::Tween rolesFade_;   // the newest fade-out of the role buttons
    engine::Tween guidePulse_;  // the hint's endless pulse, stopped when the hint hides
    engine::Ref<engine::Transform> guideFinger_;
    bool countFading_ = false;  // the countdown's current fade is still running
    bool subscribed_ = false;   // on the event bus since Awake
    std::vector<engine::Subscription> clicks_;
};

}  // namespace racer
