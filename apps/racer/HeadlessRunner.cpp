#include "HeadlessRunner.h"

#include <chrono>
#include <iostream>
#include <optional>

#include "AutoplayDriver.h"
#include "RunStats.h"
#include "core/DataManager.h"
#include "core/Game.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "racers/AutopilotPolicy.h"
#include "racers/Charactor.h"

namespace racer {
namespace {

/// What a display's countdown takes from the start press to GAMING: four half-second pops.
constexpr double kStartDelay = 2.0;
/// A race-only run that has not settled after this much game time is stuck.
constexpr double kRaceTimeLimit = 600;

using Clock = std::chrono::steady_clock;

/// Steps the app and keeps the game time it ran. The wall clock is read when the run starts and
/// when it ends, not around every step: two clock reads per 1/300 s step would be a measurable
/// part of what they measure.
struct Loop {
    explicit Loop(engine::Application& runApp) : app(runApp) {}

    engine::Application& app;
    double gameSeconds = 0;
    const Clock::time_point started = Clock::now();

    void Step() {
        app.Step(kHeadlessStep);
        gameSeconds += engine::Time::deltaTime();
    }

    double wallSeconds() const {
        return std::chrono::duration<double>(Clock::now() - started).count();
    }
};

Charactor* Player(Game& game) {
    if (game.players.empty() || !game.players.front())
        return nullptr;
    return game.players.front()->GetComponent<Charactor>();
}

int RaceOnly(Loop& loop, const RacerOptions& options, std::ostream& out) {
    AutopilotPolicy policy(*ParseAutopilotMode(options.policy), loop.app.options().seed);
    std::optional<double> enteredAt;
    int levelBefore = 0;
    int map = 0;
    while (!loop.app.quitRequested()) {
        loop.Step();
        Game* game = Game::Instance();
        if (game == nullptr || !game->main_ui) {
            if (engine::Time::time() > kRaceTimeLimit) {
                engine::Log::Error("race-only: no race display after " +
                                   std::to_string(int(kRaceTimeLimit)) + " s of game time");
                return 1;
            }
            continue;
        }
        if (!enteredAt) {
            enteredAt = engine::Time::time();
            DataManager* data = DataManager::Instance();
            levelBefore = data ? data->LevelId() : 0;
            map = CurrentMapNumber();
        }
        const double sinceEntry = engine::Time::time() - *enteredAt;
        if (game->gameStatus == GameStatus::WAITIING && sinceEntry >= kStartDelay) {
            game->SetGameStatus(GameStatus::GAMING);
        }
        if (sinceEntry > kRaceTimeLimit) {
            engine::Log::Error("race-only: no result after " + std::to_string(int(kRaceTimeLimit)) +
                               " s of game time");
            return 1;
        }
        Charactor* player = Player(*game);
        if (player == nullptr)
            continue;
        if (game->gameStatus == GameStatus::GAMING)
            policy.Apply(*player);
        if (game->gameStatus == GameStatus::SETTLE) {
            out << "race level=" << levelBefore << " map=" << map << " place=" << player->ranking
                << " finished=" << (player->isReachEnd ? 1 : 0)
                << " status=" << StatusName(static_cast<int>(player->charactorStatus))
                << " time=" << engine::Time::time() << std::endl;
            return 0;
        }
    }
    return 1;
}

int Autoplay(Loop& loop, const RacerOptions& options, std::ostream& out) {
    AutoplayDriver driver(loop.app, *ParseAutopilotMode(options.policy), loop.app.options().seed,
                          options.triple, options.races, out);
    driver.ReportObjects(options.stats);
    while (!loop.app.quitRequested()) {
        loop.Step();
        if (!driver.AfterFrame())
            break;
    }
    return driver.failed() || driver.racesPlayed() < options.races ? 1 : 0;
}

}  // namespace

int RunHeadless(engine::Application& app, const RacerOptions& options, std::ostream& out) {
    if (!app.scene().LoadScene("Scenes/Game")) {
        std::cerr << "racer: cannot load the scene \"Scenes/Game\" from " << app.contentDir()
                  << "\n";
        return 2;
    }
    Loop loop(app);
    // A headless game without a mode has no player: it plays levels by itself.
    const int code = options.raceOnly ? RaceOnly(loop, options, out) : Autoplay(loop, options, out);
    const double wallSeconds = loop.wallSeconds();
    if (options.stats) {
        out << FormatStats(app.scene().objectCount(), PeakResidentMegabytes(), loop.gameSeconds,
                           wallSeconds)
            << std::endl;
    }
    app.Quit();
    return code;
}

}  // namespace racer
