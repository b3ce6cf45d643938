#pragma once
// RaceWorld: a whole race, headless. It loads "Scenes/Game" (whose launch object enters the
// stored level), holds the racers at the start for ~2 s as the countdown would, then sets GAMING
// and steps at 1/300 s. The player's occupation comes from an AutopilotPolicy, applied directly
// (no display needed; when the display's library is linked in, it is built as in the game).
#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "racers/AutopilotPolicy.h"
#include "racers/CharactorStatus.h"

namespace racer {

class Charactor;
class Game;

/// What one race showed, gathered while it ran.
struct RaceOutcome {
    bool finished = false;  // the player's racer crossed the finish line
    int ranking = 0;        // its place (0 when it did not finish)
    bool died = false;      // it entered DIE
    bool readySettleAtCatch =
        false;                // the status reached READY_SETTLE in the frame a robber caught it
    bool settled = false;     // SETTLE (GAME_OVER) was reached
    double raceSeconds = 0;   // game time from GAMING to READY_SETTLE (or to the time limit)
    int firesOnRoad = 0;      // fire markers under the player's road
    int firesOut = 0;         // of those, put out (deactivated)
    int smokeSeen = 0;        // smoke puffs seen
    int stabbings = 0;        // times the player entered STABBING
    int kicks = 0;            // times the player entered KICK
    int patientsTreated = 0;  // patients of the player's road caught by the doctor
    int robbersKicked = 0;    // robbers of the player's road kicked down
    int cloudsSeen = 0;       // green clouds seen
    long long frames = 0;     // frames stepped from GAMING on
};

class RaceWorld {
public:
    static constexpr float kDt = 1.0f / 300.0f;

    /// A new player (fresh data folder) on map `level` (1..3), random stream `seed`.
    explicit RaceWorld(std::uint64_t seed, int level = 1, bool captureLogs = true);
    ~RaceWorld();
    RaceWorld(const RaceWorld&) = delete;
    RaceWorld& operator=(const RaceWorld&) = delete;

    engine::Application& app() { return *app_; }
    Game& game();
    Charactor& player();
    engine::LogCapture* logs() { return logs_.get(); }
    /// Whether the race display's components are registered (its library is linked in).
    static bool HasDisplay();

    void Step(int frames = 1);
    /// Steps ~2 s with the racers held (the player's first occupation from the policy), then
    /// sets GAMING.
    void Start(AutopilotPolicy& policy);
    /// Runs the race with `policy` until READY_SETTLE and 1.5 s more, or `maxSeconds`.
    /// `observe` gathers the outcome's counters (off for timing runs).
    RaceOutcome Run(AutopilotMode mode, float maxSeconds = 120, bool observe = true);

private:
    std::unique_ptr<engine::LogCapture> logs_;
    std::unique_ptr<engine::Application> app_;
    std::string dataDir_;
    long long progressReports_ = 0;

public:
    /// PLAYER_LVL_PROGRESS reports counted while no display listens.
    long long progressReports() const { return progressReports_; }
};

}  // namespace racer
