#pragma once
// RaceHaptics: vibrates the phone when the player's racer is caught by a robber or kicks one,
// while the vibration switch is on. It sits on the race display's template root and only watches
// the player's racer status, so the racers need no knowledge of vibration.
#include <string_view>

#include "platform/assets/FieldVisitor.h"
#include "platform/engine/Component.h"
#include "ui/PlayerRacerLookup.h"

namespace racer {

class RaceHaptics final : public engine::ComponentOf<RaceHaptics> {
public:
    static constexpr std::string_view kTypeName = "RaceHaptics";

    /// Strength handed to the vibration bridge for a catch (the player's racer dies).
    float caughtIntensity = 5;
    /// Strength for the player's own kick of a robber.
    float kickIntensity = 2;

    void Fields(engine::FieldVisitor& v) override;
    void Update() override;

    /// Number of vibrations asked for so far (tests, diagnostics).
    int pulses() const { return pulses_; }

private:
    PlayerRacerLookup player_;
    int lastStatus_ = -1;
    int pulses_ = 0;
};

}  // namespace racer
