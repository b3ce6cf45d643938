#include "ui/PlayerRacerLookup.h"

#include "core/Game.h"
#include "racers/Charactor.h"

namespace racer {

Charactor* PlayerRacerLookup::Get(const Game& game) {
    if (game.players.empty())
        return nullptr;
    const engine::Ref<engine::GameObject>& first = game.players.front();
    if (!first)
        return nullptr;
    // A racer added later sits behind the first one, so the first stays the one found. The
    // kept racer is resolved once for the check and the answer.
    Charactor* racer = racer_.get();
    if (!(object_ == first) || racer == nullptr) {
        object_ = first;
        racer = first->GetComponent<Charactor>();
        racer_ = racer;
    }
    return racer;
}

}  // namespace racer
