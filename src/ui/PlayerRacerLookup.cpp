#include "ui/PlayerRacerLookup.h"

#include "core/Game.h"
#include "racers/Charactor.h"

namespace racer {

Charactor* PlayerRacerLookup::Get(const Game& game) {
    if (game.players.empty() || !game.players.front())
        return nullptr;
    // A racer added later sits behind the first one, so the first stays the one found.
    if (!(object_ == game.players.front()) || !racer_) {
        object_ = game.players.front();
        racer_ = game.players.front()->GetComponent<Charactor>();
    }
    return racer_.get();
}

}  // namespace racer
