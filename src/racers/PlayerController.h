#pragma once
// PlayerController: the player's driver. It listens to the touch fingers; the player's choices
// come from the race display's role buttons, so the finger handlers change nothing.
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace racer {

class PlayerCharactor;

class PlayerController final : public engine::ComponentOf<PlayerController> {
public:
    static constexpr std::string_view kTypeName = "PlayerController";

    ~PlayerController() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    PlayerCharactor* charactor() const { return charactor_.get(); }

private:
    void Subscribe();
    void Unsubscribe();

    engine::Ref<PlayerCharactor> charactor_;
    int fingerUpSubscription_ = 0;
    int fingerUpdateSubscription_ = 0;
};

}  // namespace racer
