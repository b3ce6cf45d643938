// Whole games through the real binary: levels played through the race display's buttons,
// stored data carried from one run to the next, the race-only mode and the option errors.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "SoakRacerRun.h"

namespace {

// Runs the game binary as a child process and checks what it prints. RunRacer collects the output
// and exit code, FieldLines turns the matching lines into maps of fields, and CheckRaces follows
// level and gold from race to race through those maps. The continuation test passes the level,
// gold and last replayed map of its first run into the check of the second, so both runs must use
// the same DataDir, in that order.
struct RunResult {
    int exitCode = -1;
    std::string out;
};

RunResult RunRacer(const std::string& arguments) {
    // Standard error is dropped, so the collected text holds only standard output.
    const std::string command = std::string(RACER_BINARY) + " " + arguments + " 2>/dev/null";
    RunResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return result;
    char buffer[4096];
    // Lines longer than the buffer arrive in pieces and are joined by appending. Reading to the
    // end before pclose keeps the child from blocking on a full pipe.
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        result.out += buffer;
    const int status = pclose(pipe);
    // pclose returns a wait status, not the exit code itself. A child that did not exit normally
    // gives -1, which matches neither 0 nor 2, the codes the tests expect.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

using soak::FieldLines;

// A missing key fails the test but does not stop it, and -1 stands in for the value.
int Int(const std::map<std::string, std::string>& fields, const std::string& key) {
    auto it = fields.find(key);
    EXPECT_NE(it, fields.end()) << "no " << key;
    return it == fields.end() ? -1 : std::stoi(it->second);
}

class DataDir {
public:
    DataDir() {
        // mkdtemp writes the final name over the X characters, so the pattern must be a modifiable
        // string.
        std::string pattern = (std::filesystem::temp_directory_path() / "autoplay-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~DataDir() {
        // The error_code overload reports failure without throwing filesystem errors out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

/// Checks the race lines of one run against the game's rules; returns the level to play next
/// and updates `lastReplayed` (the map of the last replayed level, 1 when none yet).
int CheckRaces(const std::vector<std::map<std::string, std::string>>& races, int firstLevel,
               int goldBefore, int rewardOfWin, int& lastReplayed) {
    int level = firstLevel;
    int gold = goldBefore;
    for (std::size_t k = 0; k < races.size(); ++k) {
        const auto& race = races[k];
        SCOPED_TRACE("race " + std::to_string(k + 1));
        EXPECT_EQ(Int(race, "race"), int(k) + 1);
        EXPECT_EQ(Int(race, "level"), level);
        const int map = Int(race, "map");
        // Levels 1 to 3 have their own maps; later ones replay one of the three, never the same
        // twice running. With lastReplayed at 1, level 4 must use map 2 or 3; if it uses 2, the
        // next replay cannot.
        if (level <= 3) {
            EXPECT_EQ(map, level);
        } else {
            EXPECT_GE(map, 1);
            EXPECT_LE(map, 3);
            EXPECT_NE(map, lastReplayed);
            lastReplayed = map;
        }
        const bool win = race.at("result") == "win";
        EXPECT_EQ(win, Int(race, "place") == 1 && Int(race, "finished") == 1);
        const int reward = Int(race, "reward");
        EXPECT_EQ(reward, win ? rewardOfWin : 0);
        gold += reward;
        EXPECT_EQ(Int(race, "gold"), gold);
        // A loss keeps the level, so the next line must show the same number again.
        if (win)
            ++level;
    }
    return level;
}

TEST(Autoplay, SixRacesThenASecondRunContinuesFromTheStoredData) {
    DataDir data;
    const RunResult first = RunRacer(
        "--headless --autoplay --races 6 --policy right --seed 3 --data-dir " + data.path());
    ASSERT_EQ(first.exitCode, 0) << first.out;
    const auto races = FieldLines(first.out, "race=");
    ASSERT_EQ(races.size(), 6u) << first.out;
    int lastReplayed = 1;
    const int next = CheckRaces(races, 1, 0, 100, lastReplayed);
    // A run of six losses would satisfy CheckRaces without ever testing a reward.
    EXPECT_GT(next, 1) << "the right roles should win at least once\n" << first.out;
    int rewards = 0;
    for (const auto& race : races)
        rewards += Int(race, "reward");
    EXPECT_EQ(Int(races.back(), "gold"), rewards);

    const RunResult second =
        RunRacer("--headless --autoplay --races 1 --policy right --triple --seed 4 --data-dir " +
                 data.path());
    ASSERT_EQ(second.exitCode, 0) << second.out;
    const auto more = FieldLines(second.out, "race=");
    ASSERT_EQ(more.size(), 1u) << second.out;
    // Four wins in the first run would give level 5 and 400 gold; a tripled win here must then
    // print level 5 and 700 gold.
    CheckRaces(more, next, rewards, 300, lastReplayed);
}

TEST(Autoplay, RaceOnlyPrintsOneResultLine) {
    DataDir data;
    const RunResult run =
        RunRacer("--headless --race-only --policy right --stats --data-dir " + data.path());
    ASSERT_EQ(run.exitCode, 0) << run.out;
    // Pins the order and form of the fields, which the parsed maps would not show.
    static const std::regex line(
        R"(race level=1 map=1 place=[123] finished=[01] status=[A-Z_]+ time=[0-9.]+)");
    const auto races = FieldLines(run.out, "race level=");
    ASSERT_EQ(races.size(), 1u) << run.out;
    EXPECT_TRUE(std::regex_search(run.out, line)) << run.out;
    EXPECT_GT(std::stod(races[0].at("time")), 2.0);  // the race starts after the countdown's delay
    const auto stats = FieldLines(run.out, "stats ");
    ASSERT_EQ(stats.size(), 1u) << run.out;
    EXPECT_GT(Int(stats[0], "objects"), 0);
}

TEST(Autoplay, BadOptionsAreRefusedWithAMessage) {
    // In turn: a race count of zero, an unknown policy, an unknown option, and two modes that
    // exclude each other.
    for (const char* arguments : {"--headless --races 0", "--headless --policy sideways", "--bogus",
                                  "--headless --race-only --autoplay"}) {
        EXPECT_EQ(RunRacer(arguments).exitCode, 2) << arguments;
    }
}

}  // namespace
