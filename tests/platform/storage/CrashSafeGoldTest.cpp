// A game killed while it writes its gold, hundreds of times at random moments: after every
// kill the store reads back the last value whose write had returned, or the one that was in
// flight; never a torn file, an older value or the defaults.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>  // posix_spawn: the writer process
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "CrashSafeGold.h"
#include "TestWorld.h"
#include "platform/engine/Random.h"
#include "platform/storage/PreferenceStore.h"

extern char** environ;

namespace storagetest {
namespace {

namespace fs = std::filesystem;
using engine::PreferenceStore;

constexpr int kKills = 250;
/// The longest a starting writer runs before it is killed.
constexpr int kMaxStartMicroseconds = 15000;

struct Writer {
    pid_t pid = -1;
    int reports = -1;  // read end of the writer's report pipe
};

Writer StartWriter(const fs::path& folder) {
    Writer writer;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return writer;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string program = CRASHSAFE_WRITER_PATH;
    std::string dir = folder.string();
    char* argv[] = {program.data(), dir.data(), nullptr};
    if (posix_spawn(&writer.pid, program.c_str(), &actions, nullptr, argv, environ) != 0)
        writer.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    writer.reports = fds[0];
    return writer;
}

/// Reads one report, waiting at most a few seconds; nullopt when none came.
std::optional<int> NextReport(int fd) {
    std::int32_t value = 0;
    std::size_t got = 0;
    while (got < sizeof value) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 10000) <= 0)
            return std::nullopt;
        const ssize_t n = ::read(fd, reinterpret_cast<char*>(&value) + got, sizeof value - got);
        if (n <= 0)
            return std::nullopt;
        got += static_cast<std::size_t>(n);
    }
    return value;
}

/// Every report left in the pipe of a writer that has ended.
void DrainReports(int fd, std::vector<int>& reports) {
    while (std::optional<int> value = NextReport(fd))
        reports.push_back(*value);
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class CrashSafeGoldTest : public TestWorld {};

TEST_F(CrashSafeGoldTest, AfterEveryKillTheGoldIsTheLastWriteOrTheOneInFlight) {
    const fs::path folder = dataDir() / "game";
    engine::RandomStream random(8);
    int gold = 0;  // what the store held after the previous kill
    int killedWhileWriting = 0;
    int writesAcknowledged = 0;
    int inFlightKept = 0;
    double writeSeconds = 0.002;  // how long one write takes here, measured as it goes
    for (int round = 0; round < kKills && !HasFailure(); ++round) {
        SCOPED_TRACE("kill " + std::to_string(round + 1));
        Writer writer = StartWriter(folder);
        ASSERT_GT(writer.pid, 0);
        std::vector<int> reports;
        // Every tenth kill lands while the writer is still starting. The others land after a
        // random number of acknowledged writes and a random part of the next one, paced by the
        // writes themselves, so every step of a write (temporary file, sync, rename, backup) is
        // hit however fast or loaded the machine is.
        if (round % 10 == 0) {
            std::this_thread::sleep_for(
                std::chrono::microseconds(random.Range(0, kMaxStartMicroseconds)));
        } else {
            std::optional<int> first = NextReport(writer.reports);
            ASSERT_TRUE(first) << "the writer never opened the store";
            reports.push_back(*first);
            const int writes = random.Range(0, 3);
            for (int w = 0; w < writes; ++w) {
                const auto start = std::chrono::steady_clock::now();
                std::optional<int> next = NextReport(writer.reports);
                ASSERT_TRUE(next) << "the writer stopped writing";
                reports.push_back(*next);
                const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
                writeSeconds = 0.8 * writeSeconds + 0.2 * took.count();
            }
            const int span = std::max(1, static_cast<int>(2e6 * writeSeconds));
            std::this_thread::sleep_for(std::chrono::microseconds(random.Range(0, span)));
        }
        ::kill(writer.pid, SIGKILL);
        int status = 0;
        ::waitpid(writer.pid, &status, 0);
        DrainReports(writer.reports, reports);
        ::close(writer.reports);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself";

        // The first report is the gold the writer found, the others acknowledged writes.
        if (!reports.empty()) {
            EXPECT_EQ(reports.front(), gold) << "the writer found the gold of the last kill";
        }
        const int acknowledged = reports.empty() ? gold : reports.back();
        if (reports.size() > 1) {
            ++killedWhileWriting;
            writesAcknowledged += static_cast<int>(reports.size()) - 1;
        }

        log().Clear();
        PreferenceStore store(folder.string());
        EXPECT_EQ(log().Count(engine::LogLevel::Error), 0);
        EXPECT_EQ(log().Count(engine::LogLevel::Warning), 0) << "the backup was never needed";
        const int read = store.GetInt("GOLD", 0);
        EXPECT_TRUE(read == acknowledged || read == NextGold(acknowledged))
            << "read " << read << ", last acknowledged " << acknowledged;
        if (read != acknowledged)
            ++inFlightKept;
        if (store.HasKey("GOLD")) {
            EXPECT_EQ(store.GetInt("LEVELID"), 4);
            EXPECT_EQ(store.GetInt("LASTLEVELID"), 2);
            EXPECT_EQ(store.GetFloat("OPEN_MUSIC", -1), 0);
            EXPECT_EQ(store.GetFloat("OPEN_VIBRATE"), 1);
            EXPECT_TRUE(PreferenceStore::Parse(ReadFile(store.path())))
                << "the file itself is whole";
        }
        for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
            const std::string name = e.path().filename().string();
            EXPECT_TRUE(name == "preferences.json" || name == "preferences.json.bak") << name;
        }
        gold = read;
    }
    EXPECT_GT(gold, 0);
    EXPECT_GE(killedWhileWriting, kKills / 2) << "most kills land among writes";
    std::cout << "crash-safe gold: " << kKills << " kills, " << killedWhileWriting
              << " while writing, " << writesAcknowledged << " writes acknowledged, "
              << inFlightKept << " in-flight writes kept, final gold " << gold << std::endl;
}

}  // namespace
}  // namespace storagetest
