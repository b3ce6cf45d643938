#pragma once
// PlayerController: the player's driver. It listens to the touch fingers; the player's choices
// come from the race display's role buttons, so the finger handlers change nothing.
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/input/Touch.h"

namespace racer {

class PlayerCharactor;

class PlayerController final : public engine::ComponentOf<PlayerController> {
public:
    static constexpr std::string_view kTypeName = "PlayerController";

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    PlayerCharactor* charactor() const { return charactor_.get(); }

private:
    void OnFingerUp(const engine::Finger& finger);
    void FingerUpdate(const engine::Finger& finger);

    engine::Ref<PlayerCharactor> charactor_;
    engine::FingerSubscription fingerUp_;
    engine::FingerSubscription fingerUpdate_;
};

}  // namespace racer
