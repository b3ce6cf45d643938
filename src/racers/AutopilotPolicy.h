#pragma once
// AutopilotPolicy: picks the player's occupation for headless runs and demos. It looks at the
// ground kinds ahead of the racer on its road and answers the occupation to choose.
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/engine/Math.h"
#include "platform/engine/Random.h"

namespace racer {

class Charactor;

enum class AutopilotMode {
    Right,   // the occupation that suits the nearest hazard segment at or ahead of the racer
    Wrong,   // an occupation that does not suit it
    Random,  // any occupation, redrawn (seeded) whenever the segment looked at changes
    None,    // never changes the first occupation
};

/// "right", "wrong", "random", "none"; nullopt for anything else.
std::optional<AutopilotMode> ParseAutopilotMode(std::string_view text);
std::string_view ToString(AutopilotMode mode);

class AutopilotPolicy {
public:
    /// lookAhead: how far ahead (world units) a hazard segment is seen, so the switch happens
    /// before the racer's pivot reaches it.
    explicit AutopilotPolicy(AutopilotMode mode, std::uint64_t seed = 1, float lookAhead = 8);

    /// The occupation the racer should carry now; nullopt: keep what it has. Never asks for a
    /// change while the racer may not change (`isCanChgCharactor` false).
    std::optional<int> Choose(const Charactor& racer);
    /// Choose, then SetOccupation when it differs from the racer's (the race-only mode's path).
    void Apply(Charactor& racer);

    AutopilotMode mode() const { return mode_; }

private:
    /// Road type of the ground at `distance` ahead of the racer's pivot, or nullopt.
    std::optional<int> GroundAhead(const Charactor& racer, float distance) const;
    /// The nearest hazard road type at or ahead of the racer; looked up again only once the
    /// racer has moved a little (the autopilot is asked every frame).
    std::optional<int> HazardAhead(const Charactor& racer);

    AutopilotMode mode_;
    engine::RandomStream random_;
    float lookAhead_;
    int lastSeenRoadType_ = -2;
    std::uint32_t groundMask_ = 0;  // looked up on first use (needs the running application)
    bool cached_ = false;
    engine::Vector3 cachedAt_{0, 0, 0};
    std::optional<int> cachedHazard_;
    int randomChoice_ = 0;
};

}  // namespace racer
