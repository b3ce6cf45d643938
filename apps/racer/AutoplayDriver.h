#pragma once
// AutoplayDriver: plays whole levels through the real race display, pressing its buttons by
// name as a player would: "StartButton", the role buttons the autopilot policy asks for, then
// "OneButton" (or "ThreeButton") after a win and "AgainButton" after a loss.
#include <cstddef>
#include <iosfwd>
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "racers/AutopilotPolicy.h"

namespace engine {
class Application;
class Scene;
}  // namespace engine

namespace racer {

/// The live scene objects of a level (hidden templates not counted) apart from one-shot
/// effects, which outlive the level that spawned them until their particles end by design.
struct LevelObjectCount {
    std::size_t objects = 0;
    std::size_t oneShotEffects = 0;  // still playing out, not in `objects`
};
LevelObjectCount CountLevelObjects(engine::Scene& scene);

class AutoplayDriver {
public:
    AutoplayDriver(engine::Application& app, AutopilotMode mode, std::uint64_t seed, bool triple,
                   int races, std::ostream& out);

    /// Looks at the display after a frame and presses what a player would; false once the
    /// last race's result button has been pressed (or the run failed).
    bool AfterFrame();
    /// With --stats: each race line also gives CountLevelObjects when its start was pressed,
    /// so a run shows whether levels leave objects behind.
    void ReportObjects(bool on) { reportObjects_ = on; }
    /// Whether the run got stuck: a race without a result within its time limit, or a minute of
    /// game time with nothing to press (no display, start or result button).
    bool failed() const { return failed_; }
    int racesPlayed() const { return raced_; }

private:
    enum class Phase { WaitStart, Racing, WaitNext };

    void PressStart(engine::GameObject& display);
    void SteerRoles(engine::GameObject& display);
    bool TakeResult(engine::GameObject& display);

    engine::Application& app_;
    AutopilotPolicy policy_;
    bool triple_;
    int races_;
    std::ostream& out_;

    Phase phase_ = Phase::WaitStart;
    engine::Ref<engine::GameObject> display_;  // the race display of the race being played
    int levelBefore_ = 0;
    int map_ = 0;
    double raceStart_ = 0;
    int raced_ = 0;
    bool failed_ = false;
    double waitingSince_ = 0;  // game time since which nothing could be pressed
    bool reportObjects_ = false;
    LevelObjectCount objectsAtStart_;
};

/// The map number of the level being played: the digits that end the level object's name,
/// else what the level rule chose (LevelId up to 3, LastLevelId after).
int CurrentMapNumber();
/// The name of a racer status ("WIN_POSE").
std::string StatusName(int status);

}  // namespace racer
