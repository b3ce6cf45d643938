// Hundreds of levels in one run of the game with the random role policy: the run ends cleanly
// with nothing logged at error level, every level starts with the same number of live objects
// as the first level on its map, and the stored gold is the sum of the rewards the rules pay.
// (Built with the sanitizers, the run is shorter and LeakSanitizer checks it at exit.)
#include <cmath>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "SoakRacerRun.h"
#include "core/Cfg.h"
#include "platform/engine/Log.h"
#include "platform/storage/PreferenceStore.h"

namespace soak {
namespace {

constexpr int kRaces = SOAK_RACES;
/// One-shot effects (occupation change, clouds, smoke) spawned at the end of a level may still
/// be playing out when the next one starts; they end by themselves and must never pile up.
constexpr long long kMaxLingeringEffects = 10;

/// What the rules pay for a race: the first place's reward, rounded up, for a win.
int RewardFor(const std::map<std::string, std::string>& race) {
    if (race.at("result") != "win")
        return 0;
    const long long place = IntField(race, "place");
    EXPECT_EQ(place, 1) << "only a first place wins";
    return static_cast<int>(
        std::ceil(racer::Cfg::Rank_Reward.at(static_cast<std::size_t>(place - 1))));
}

TEST(Soak, LevelsLeaveNothingBehindAndTheStoredGoldIsEveryRewardPaid) {
    TempFolder data("soak-data");
    // Generous: a default build plays a race in well under a second.
    const double limit = 30.0 + kRaces * 20.0;
    const RacerRun run =
        RunRacer({"--headless", "--autoplay", "--races", std::to_string(kRaces), "--policy",
                  "random", "--seed", "11", "--stats", "--data-dir", data.path()},
                 limit);
    ASSERT_FALSE(run.timedOut) << "still running after " << limit << " s\n" << run.log;
    EXPECT_EQ(run.signal, 0) << run.log;
    EXPECT_EQ(run.exitCode, 0) << run.log;
    const std::vector<std::string> errors = ErrorLines(run.log);
    EXPECT_TRUE(errors.empty()) << errors.size() << " error lines, the first: " << errors.front();

    const auto races = FieldLines(run.out, "race=");
    ASSERT_EQ(races.size(), static_cast<std::size_t>(kRaces)) << run.out;
    std::map<long long, long long> objectsOnMap;  // map -> live objects at its first start
    long long paid = 0;
    int wins = 0;
    long long mostEffects = 0;
    for (std::size_t k = 0; k < races.size(); ++k) {
        const auto& race = races[k];
        SCOPED_TRACE("race " + std::to_string(k + 1));
        ASSERT_EQ(IntField(race, "race"), static_cast<long long>(k) + 1);
        const long long map = IntField(race, "map");
        const long long objects = IntField(race, "objects");
        auto [first, inserted] = objectsOnMap.emplace(map, objects);
        EXPECT_EQ(objects, first->second) << "live objects at the start of a level on map " << map;
        mostEffects = std::max(mostEffects, IntField(race, "effects"));
        const int reward = RewardFor(race);
        EXPECT_EQ(IntField(race, "reward"), reward);
        paid += reward;
        wins += reward > 0 ? 1 : 0;
        EXPECT_EQ(IntField(race, "gold"), paid);
    }
    EXPECT_EQ(objectsOnMap.size(), 3u) << "the run visits every map";
    EXPECT_LE(mostEffects, kMaxLingeringEffects);
    EXPECT_GT(wins, 0);

    // What a later run would find in the store.
    engine::PreferenceStore stored(data.path());
    EXPECT_EQ(stored.GetInt("GOLD", -1), paid);
    EXPECT_EQ(stored.GetInt("LEVELID", -1), 1 + wins);
    std::cout << "soak: " << kRaces << " races, " << wins << " won, " << paid << " gold paid, "
              << run.seconds << " s" << std::endl;
}

}  // namespace
}  // namespace soak
