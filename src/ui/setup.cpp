/*
 * Drives two on/off switches, each made of a button that takes the click and a slider that shows
 * the position. Awake finds the controls and loads the stored positions, then Start connects the
 * clicks. A click flips the slider, saves its value and updates the DataManager flag that running
 * code reads, as RaceHaptics does with openVibrate.
 */
#include "ui/setup.h"

#include <cmath>

#include "core/DataManager.h"
#include "core/SaveManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/Slider.h"
#include "support/TransformExtensions.h"

namespace racer {
namespace {

// An empty reference and an object without a Slider both give nullptr, so callers need one check.
engine::Slider* SliderOn(const engine::Ref<engine::Transform>& t) {
    return t ? t->gameObject().GetComponent<engine::Slider>() : nullptr;
}

engine::Ref<engine::Transform> Find(engine::Transform& root, std::string_view name) {
    engine::Transform* found = TransformExtensions::GetChildByName(root, name);
    if (found == nullptr) {
        engine::Log::Error("setup: no child \"" + std::string(name) + "\" in the settings window");
    }
    // A missing child is logged and comes back as an empty reference, so the other switch keeps
    // working.
    return engine::Ref<engine::Transform>(found);
}

/// The switch's next position: exactly 0 (on) becomes 1 (off), anything else 0.
float Flipped(float value) {
    return value == 0 ? 1.0f : 0.0f;
}

}  // namespace

void setup::Awake() {
    engine::Transform& root = transform();
    musicButton = Find(root, "MusicButton");
    vibrateButton = Find(root, "VibrateButton");
    musicSlider = Find(root, "MusicSlider");
    vibrateSlider = Find(root, "VibrateSlider");
    SaveManager* save = SaveManager::Instance();
    // With no SaveManager the sliders stay where the template put them.
    if (save == nullptr)
        return;
    if (auto* slider = SliderOn(musicSlider))
        slider->setValue(save->GetOpenMusic());
    if (auto* slider = SliderOn(vibrateSlider))
        slider->setValue(save->GetOpenVibrate());
}

void setup::Start() {
    auto subscribe = [this](const engine::Ref<engine::Transform>& t, void (setup::*action)()) {
        auto* button = t ? t->gameObject().GetComponent<engine::Button>() : nullptr;
        // The lambda holds this, so its subscription is kept in the component's own clicks_.
        if (button != nullptr)
            clicks_.push_back(button->OnClick().Subscribe([this, action] { (this->*action)(); }));
    };
    subscribe(musicButton, &setup::OnMusicClick);
    subscribe(vibrateButton, &setup::OnVibrateClick);
}

void setup::OnMusicClick() {
    engine::Slider* slider = SliderOn(musicSlider);
    SaveManager* save = SaveManager::Instance();
    // Both are needed before anything moves, so the slider does not show a position that was not
    // saved.
    if (slider == nullptr || save == nullptr)
        return;
    slider->setValue(Flipped(slider->value()));
    save->WriteOpenMusic(slider->value());
    // Read back from the store, where 0 means on: a slider at 0 flips to 1, 1 is saved, and the
    // flag becomes false.
    DataManager::openMusic = save->GetOpenMusic() == 0;
}

void setup::OnVibrateClick() {
    engine::Slider* slider = SliderOn(vibrateSlider);
    SaveManager* save = SaveManager::Instance();
    if (slider == nullptr || save == nullptr)
        return;
    slider->setValue(Flipped(slider->value()));
    // Flipped gives exactly 0 or 1, which truncation leaves unchanged; only a fraction would lose
    // its decimals.
    save->WriteOpenVibrate(std::trunc(slider->value()));
    DataManager::openVibrate = save->GetOpenVibrate() == 0;
}

}  // namespace racer
