/*
 * Listens for finger-up and finger-update events while enabled, though both handlers ignore them,
 * and looks up the player's racer once at Start.
 */
#include "racers/PlayerController.h"

#include "platform/engine/GameObject.h"
#include "racers/PlayerCharactor.h"

namespace racer {

void PlayerController::Start() {
    charactor_ = gameObject().GetComponent<PlayerCharactor>();
}

void PlayerController::OnEnable() {
    fingerUp_ = engine::Touch::OnFingerUp([this](const engine::Finger& f) { OnFingerUp(f); });
    fingerUpdate_ =
        engine::Touch::OnFingerUpdate([this](const engine::Finger& f) { FingerUpdate(f); });
}

void PlayerController::OnDisable() {
    // The callbacks capture this component, so their subscriptions are dropped here; OnEnable
    // makes new ones.
    fingerUp_.reset();
    fingerUpdate_.reset();
}

// The player steers only through the role buttons; fingers change nothing.
void PlayerController::OnFingerUp(const engine::Finger& finger) {
    (void)finger;
}
void PlayerController::FingerUpdate(const engine::Finger& finger) {
    (void)finger;
}

}  // namespace racer
