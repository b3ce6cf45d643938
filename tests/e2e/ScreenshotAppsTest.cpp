// The two binaries in a window under the offscreen driver: --screenshot/--frames save the frame,
// and a drawn autoplay plays the very races a headless one does.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/render/Screenshot.h"

namespace {

// exitCode stays -1 unless the command ended by a normal exit, so a test for 0 or 2 also fails
// when nothing was run; out holds both output streams in one text.
struct Outcome {
    int exitCode = -1;
    std::string out;
};

// Runs the command through the shell, which lets callers put environment assignments in front of
// it. The pipe is read to its end before pclose, so the child cannot stall on a full pipe and the
// status is that of the finished command.
Outcome Execute(const std::string& command) {
    Outcome run;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return run;
    char buffer[4096];
    // Lines longer than the buffer arrive in pieces and are joined again by the appending.
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        run.out += buffer;
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

/// The lines of `out` that start with `prefix`.
std::vector<std::string> Lines(const std::string& out, const std::string& prefix) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    // Searching backwards from position 0 can match only at the start of a line, so a prefix
    // further along does not count.
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0)
            lines.push_back(line);
    return lines;
}

// Gives each test its own temporary folder for saved data and pictures, so runs share no state
// unless a test passes them the same path.
class AppsScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "shots-XXXXXX").string();
        // mkdtemp replaces the X characters in place, hence the mutable buffer; dir_ is taken from
        // it only after success.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        // With an error code, remove_all reports a failed removal there instead of throwing from
        // the teardown.
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    // A shell assignment for one command: it must come directly before the binary, and its
    // trailing space separates the two.
    static std::string Offscreen() { return "SDL_VIDEODRIVER=offscreen "; }
    /// Distinct colours in a sparse sample of the image (a blank frame has one).
    static std::size_t Colours(const engine::Screenshot& shot) {
        std::vector<std::uint32_t> seen;
        for (int y = 0; y < shot.height(); y += 7) {
            for (int x = 0; x < shot.width(); x += 7) {
                const engine::Color c = shot.At(x, y);
                // Each channel is cut to 16 levels and packed into four bits, so tiny shading
                // differences do not count as new colours. For example, (1, 0.5, 0) gives 15, 7
                // and 0, packed as 3952.
                const std::uint32_t key = std::uint32_t(c.r * 15) << 8 |
                                          std::uint32_t(c.g * 15) << 4 | std::uint32_t(c.b * 15);
                if (std::find(seen.begin(), seen.end(), key) == seen.end())
                    seen.push_back(key);
            }
        }
        return seen.size();
    }
    std::filesystem::path dir_;
};

TEST_F(AppsScreenshotTest, TheGameSavesItsFrame) {
    const Outcome run = Execute(Offscreen() + RACER_BINARY + " --data-dir " + Path("data") +
                                " --size 270x480 --frames 20 --screenshot " + Path("race.png"));
    ASSERT_EQ(run.exitCode, 0) << run.out;
    const engine::Screenshot shot = engine::Screenshot::LoadPng(Path("race.png"));
    ASSERT_FALSE(shot.empty());
    EXPECT_EQ(shot.width(), 270);
    EXPECT_EQ(shot.height(), 480);
    EXPECT_GT(Colours(shot), 20u);  // a scene, not a cleared screen
}

TEST_F(AppsScreenshotTest, TheFireDemoSavesItsFrame) {
    const Outcome run = Execute(Offscreen() + FIREDEMO_BINARY + " --data-dir " + Path("data") +
                                " --size 320x180 --frames 3 --screenshot " + Path("fire.png"));
    ASSERT_EQ(run.exitCode, 0) << run.out;
    const engine::Screenshot shot = engine::Screenshot::LoadPng(Path("fire.png"));
    ASSERT_FALSE(shot.empty());
    EXPECT_EQ(shot.width(), 320);
    EXPECT_EQ(shot.height(), 180);
    EXPECT_GT(Colours(shot), 20u);
}

// Both runs get the same policy, seed and number of races but separate data folders, so neither
// can start from what the other saved.
TEST_F(AppsScreenshotTest, ADrawnAutoplayPlaysTheHeadlessRaces) {
    const std::string game = " --autoplay --races 2 --policy random --seed 11 ";
    const Outcome headless =
        Execute(std::string(RACER_BINARY) + " --headless" + game + "--data-dir " + Path("a"));
    const Outcome drawn = Execute(Offscreen() + RACER_BINARY + game + "--data-dir " + Path("b") +
                                  " --size 180x320 --frames 100000");
    ASSERT_EQ(headless.exitCode, 0) << headless.out;
    ASSERT_EQ(drawn.exitCode, 0) << drawn.out;
    const std::vector<std::string> expected = Lines(headless.out, "race=");
    // Without this check, two runs that printed no race lines would compare as equal.
    ASSERT_EQ(expected.size(), 2u) << headless.out;
    EXPECT_EQ(Lines(drawn.out, "race="), expected);
}

// Covers a zero count, a size without its height and two options without their value; each must
// end with exit code 2 and a message from the program.
TEST_F(AppsScreenshotTest, BadWindowOptionsAreRefused) {
    for (const char* options : {"--frames 0", "--frames", "--size 10x", "--screenshot"}) {
        SCOPED_TRACE(options);
        const Outcome run = Execute(Offscreen() + RACER_BINARY + " " + options);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.out.find("racer: "), std::string::npos) << run.out;
    }
}

}  // namespace
