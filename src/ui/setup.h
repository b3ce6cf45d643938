#pragma once
// setup: the settings panel: the music and vibration switches, stored at once in the player's
// preferences (0 on, 1 off) and mirrored in DataManager's flags.
#include <string_view>
#include <vector>

#include "platform/assets/FieldVisitor.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"
#include "platform/ui/Button.h"

namespace racer {

class setup final : public engine::ComponentOf<setup> {
public:
    static constexpr std::string_view kTypeName = "setup";

    /// Finds "MusicButton", "VibrateButton", "MusicSlider", "VibrateSlider" and shows the stored
    /// switches on the sliders.
    void Awake() override;
    /// Subscribes to the two buttons' clicks.
    void Start() override;

private:
    void OnMusicClick();
    void OnVibrateClick();

    engine::Ref<engine::Transform> musicButton;
    engine::Ref<engine::Transform> vibrateButton;
    engine::Ref<engine::Transform> musicSlider;
    engine::Ref<engine::Transform> vibrateSlider;
    std::vector<engine::Subscription> clicks_;
};

}  // namespace racer
