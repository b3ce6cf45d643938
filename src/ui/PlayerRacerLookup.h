#pragma once
// PlayerRacerLookup: the player's racer (the Charactor on the level controller's first player
// object) for displays that read it every frame. The racer is kept between frames and looked up
// again only when the first player object changes or the racer is gone.
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

namespace racer {

class Charactor;
class Game;

class PlayerRacerLookup {
public:
    /// The racer, or nullptr when the level has no first player or it holds no racer.
    Charactor* Get(const Game& game);

private:
    engine::Ref<engine::GameObject> object_;
    engine::Ref<Charactor> racer_;
};

}  // namespace racer
