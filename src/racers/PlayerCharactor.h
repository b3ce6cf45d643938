#pragma once
// PlayerCharactor: the player's racer: the racer core plus the rule that ends the player's race
// (finish line, or a final pose: dying, winning or losing).
#include <string_view>

#include "racers/Charactor.h"

namespace racer {

class PlayerCharactor final : public engine::ComponentOf<PlayerCharactor, Charactor> {
public:
    static constexpr std::string_view kTypeName = "PlayerCharactor";

    /// The racer's step, then READY_SETTLE when it stands in DIE, WIN_POSE or LOSE_POSE or has
    /// reached the end (the level controller takes the status forward once).
    void Update() override;
};

}  // namespace racer
