// The preference store: typed values, durability across processes and crashes, and recovery
// from damaged files without losing the previous good values.
#include <fcntl.h>  // open flags for the helper's output
#include <spawn.h>  // posix_spawn: the second process
#include <sys/wait.h>
#include <array>
#include <chrono>
#include <cmath>
#include <csignal>
#include <fstream>
#include <functional>
#include <thread>

#include <gmock/gmock.h>

#include "TestWorld.h"
#include "platform/engine/Random.h"
#include "platform/storage/PreferenceStore.h"

// Drives PreferenceStore on real folders and judges it mostly by what a second store, opened on
// the same folder, reads back. Other processes come in through Spawn, which sends the helper's
// output to a file: Run waits for the helper to end, while the kill test polls with WaitForText
// and stops the helper among its writes. The damage tests rewrite preferences.json or its .bak by
// hand between two stores, so the first store must be flushed or closed before its files are
// touched. Expected errors are counted in the fixture's log, which is cleared where earlier steps
// may have logged.
extern char** environ;

namespace storagetest {
namespace {

using engine::PreferenceStore;
namespace fs = std::filesystem;

// A file that can't be opened reads as an empty string. WaitForText relies on this, as it may ask
// for a file before it exists.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Replaces the whole file. The stream is a temporary that closes at the end of the statement, so
// the bytes are there for a store opened on the next line. The folder must exist: a failed open
// goes unreported and writes nothing.
void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Runs the helper; returns its pid (not waited for) or waits and returns its output.
pid_t Spawn(const std::vector<std::string>& args, const fs::path& output) {
    std::vector<char*> argv;
    std::string helper = PREF_HELPER_PATH;
    argv.push_back(helper.data());
    // argv needs writable char pointers, so the strings are copied. helper and copies must stay
    // alive and unchanged until posix_spawn has returned.
    std::vector<std::string> copies = args;
    for (std::string& a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Truncated on opening, so text left by an earlier run is not taken for this run's output.
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // posix_spawn returns its error number instead of setting errno. A failure becomes -1, which
    // callers must check before they use the pid.
    const int rc = posix_spawn(&pid, helper.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// The stores live in a subfolder of the test's data folder, so helper.out, which lies beside that
// subfolder, never mixes with the store's own files.
class PreferenceStoreTest : public TestWorld {
protected:
    fs::path folder() const { return dataDir() / "prefs"; }
    // Runs the helper to its end and returns its output without the final line break, so a get
    // compares directly with the value. A set prints nothing and gives an empty string.
    std::string Run(const std::vector<std::string>& args) {
        const fs::path out = dataDir() / "helper.out";
        const pid_t pid = Spawn(args, out);
        EXPECT_GT(pid, 0);
        int status = 0;
        // The helper's buffered output is sure to be in the file only once it has exited.
        waitpid(pid, &status, 0);
        // The helper exits with 2 on arguments it doesn't know, so a mistyped command fails here.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        std::string text = ReadFile(out);
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    }
};

// Getting a key under another type gives the caller's default, and setting it under another type
// replaces it: GOLD goes from 250 to a string, after which GetInt returns the default 7.
TEST_F(PreferenceStoreTest, TypedValuesWithDefaults) {
    PreferenceStore store(folder().string());
    EXPECT_EQ(store.GetInt("GOLD"), 0);
    EXPECT_EQ(store.GetInt("LEVELID", 1), 1);
    EXPECT_FALSE(store.HasKey("GOLD"));
    store.SetInt("GOLD", 250);
    store.SetFloat("VOLUME", 0.1f);
    store.SetString("NAME", "Ann \"the fast\" \u00e9\n");
    // JSON has no number for NaN or infinity, so the file has to carry these two in some other
    // form.
    store.SetFloat("WEIRD", NAN);
    store.SetFloat("HUGE", -INFINITY);
    EXPECT_EQ(store.GetInt("GOLD"), 250);
    EXPECT_EQ(store.GetFloat("GOLD", -1), -1) << "an int key is not a float";
    EXPECT_EQ(store.GetString("GOLD", "none"), "none");
    store.SetString("GOLD", "now a string");
    EXPECT_EQ(store.GetInt("GOLD", 7), 7);

    // The first store stays open, so without this Flush the reopened one could read a file that
    // lacks the last sets.
    store.Flush();
    PreferenceStore reopened(folder().string());
    EXPECT_EQ(reopened.GetString("GOLD"), "now a string");
    EXPECT_EQ(reopened.GetFloat("VOLUME"), 0.1f) << "floats come back bit for bit";
    EXPECT_EQ(reopened.GetString("NAME"), "Ann \"the fast\" \u00e9\n");
    // NaN differs from itself, so EXPECT_EQ could not hold here.
    EXPECT_TRUE(std::isnan(reopened.GetFloat("WEIRD")));
    EXPECT_EQ(reopened.GetFloat("HUGE"), -INFINITY);
    reopened.DeleteKey("NAME");
    reopened.Flush();
    EXPECT_FALSE(PreferenceStore(folder().string()).HasKey("NAME"));
    reopened.DeleteAll();
    reopened.Flush();
    EXPECT_FALSE(PreferenceStore(folder().string()).HasKey("GOLD"));
    EXPECT_EQ(log().Count(engine::LogLevel::Error), 0);
}

TEST_F(PreferenceStoreTest, TheApplicationKeepsItsStoreInTheDataFolder) {
    // No Flush follows: the restart itself has to bring the value to disk.
    app().preferences().SetInt("LEVELID", 3);
    EXPECT_EQ(fs::path(app().preferences().path()).parent_path(), dataDir());
    Restart();
    EXPECT_EQ(app().preferences().GetInt("LEVELID"), 3);
}

TEST_F(PreferenceStoreTest, ValuesSurviveIntoAnotherProcessAndBack) {
    Run({folder().string(), "set", "GOLD", "int", "1200"});
    Run({folder().string(), "set", "SPEED", "float", "0.75"});
    PreferenceStore store(folder().string());
    EXPECT_EQ(store.GetInt("GOLD"), 1200);
    EXPECT_EQ(store.GetFloat("SPEED"), 0.75f);
    store.SetString("NAME", "Bo");
    // The helper reads the file, not this store's memory, and this store is still open, so the
    // name must be flushed first.
    store.Flush();
    EXPECT_EQ(Run({folder().string(), "get", "NAME", "string"}), "Bo");
    EXPECT_EQ(Run({folder().string(), "get", "GOLD", "int"}), "1200");
}

// Waits up to 30 s for a file's text to pass a check: a busy machine or the sanitizers can hold
// a second process back for longer than any pause the test means.
bool WaitForText(const fs::path& path, const std::function<bool(const std::string&)>& ready) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < giveUp) {
        // The file is read afresh on each turn; one that is missing or incomplete just counts as
        // not ready yet.
        if (ready(ReadFile(path)))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Runs the helper six times on the same folder, with pauses of 1 to 60 ms before the kill. The
// files carry over from run to run, so the counter found after each kill must be at least the one
// before.
TEST_F(PreferenceStoreTest, AWriterKilledAtAnyMomentLeavesAWholeFile) {
    int previous = 0;
    const int pauses[] = {1, 3, 7, 15, 30, 60};
    const fs::path file = folder() / "preferences.json";
    for (int pause : pauses) {
        const fs::path out = dataDir() / "helper.out";
        const pid_t pid = Spawn({folder().string(), "count", "1000000"}, out);
        // Has to leave the test at once: kill with pid -1 would signal every process this user may
        // signal.
        ASSERT_GT(pid, 0);
        // Each pause counts from the helper having read the last file, so no kill lands before
        // it could write; the last run also waits for a first counter, so some write surely lands.
        EXPECT_TRUE(WaitForText(out, [](const std::string& text) { return !text.empty(); }));
        if (pause == pauses[std::size(pauses) - 1]) {
            EXPECT_TRUE(WaitForText(file, [](const std::string& text) {
                return text.find("\"counter\"") != std::string::npos;
            }));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(pause));
        kill(pid, SIGKILL);
        int status = 0;
        // Once the helper is reaped, none of its writes can still be going on when the store
        // opens.
        waitpid(pid, &status, 0);
        log().Clear();
        PreferenceStore store(folder().string());
        EXPECT_EQ(log().Count(engine::LogLevel::Error), 0) << "pause " << pause;
        const int counter = store.GetInt("counter");
        EXPECT_GE(counter, previous) << "a crash never goes back further than the last good file";
        // A counter of 0 means that none was stored yet, and then there may be no payload to take
        // apart.
        if (counter > 0) {
            // The helper writes the payload first, then the counter: a kill between the two
            // leaves the payload one ahead, never anything else.
            const std::string payload = store.GetString("payload");
            // Skips the 20000 x to the number at the end. With counter 41 that is 41, or 42 when
            // the kill left the new payload on disk without its counter.
            const std::string tail = payload.substr(payload.find_first_not_of('x'));
            EXPECT_TRUE(tail == std::to_string(counter) || tail == std::to_string(counter + 1))
                << tail;
        }
        previous = counter;
        // Opening the store above is what clears temporaries, so the folder is listed only after
        // it.
        for (const fs::directory_entry& e : fs::directory_iterator(folder())) {
            EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos)
                << "stale temporaries are removed";
        }
    }
    // If no counter had ever reached the disk, the payload checks would not have run at all.
    EXPECT_GT(previous, 0);
}

// Each case stores GOLD 100 and then 150, damages the file that holds 150 and expects 100 from the
// backup. The damaged bytes must be kept in .corrupt-1 with one error logged, and the store must
// go on taking values.
TEST_F(PreferenceStoreTest, ADamagedFileIsKeptAsideAndThePreviousGoodValuesAreRead) {
    struct Case {
        const char* name;
        std::function<std::string(const std::string& good)> damage;
    };
    const Case cases[] = {
        {"cut in half", [](const std::string& good) { return good.substr(0, good.size() / 2); }},
        {"cut before the last brace",
         [](const std::string& good) { return good.substr(0, good.rfind('}')); }},
        {"empty", [](const std::string&) { return std::string(); }},
        {"garbage",
         [](const std::string&) { return std::string("\x13\x37\xff\xfe garbage \0 bytes", 20); }},
        {"zero-filled", [](const std::string& good) { return std::string(good.size(), '\0'); }},
        {"other JSON", [](const std::string&) { return std::string(R"({"GOLD": 5})"); }},
        {"wrong type",
         [](const std::string& good) {
             std::string bad = good;
             // The JSON stays valid, but an int now holds a string. If the text had no 150, find
             // would give npos and replace would throw, so the case can't pass with an undamaged
             // file.
             bad.replace(bad.find("150"), 3, "\"150\"");
             return bad;
         }},
        {"future version",
         [](const std::string& good) {
             std::string bad = good;
             // The 12 characters run from the quote before version to the digit 1, so just the
             // version number changes.
             bad.replace(bad.find("\"version\": 1"), 12, "\"version\": 9");
             return bad;
         }},
    };
    for (const Case& c : cases) {
        // A folder for each case, so that the first file kept aside is .corrupt-1 each time.
        const fs::path dir = folder() / c.name;
        {
            PreferenceStore store(dir.string());
            store.SetInt("GOLD", 100);
            store.Flush();
            store.SetInt("GOLD", 150);  // the backup now holds 100, the file 150
        }
        const fs::path file = dir / "preferences.json";
        const std::string damaged = c.damage(ReadFile(file));
        WriteFile(file, damaged);
        log().Clear();
        PreferenceStore store(dir.string());
        EXPECT_EQ(store.GetInt("GOLD"), 100) << c.name;
        EXPECT_EQ(log().Count(engine::LogLevel::Error, file.string() + " is damaged"), 1) << c.name;
        EXPECT_EQ(ReadFile(file.string() + ".corrupt-1"), damaged)
            << c.name << ": kept aside as it was";
        // A fresh store has to get 100 from disk, not from the memory of the store above.
        EXPECT_EQ(PreferenceStore(dir.string()).GetInt("GOLD"), 100)
            << c.name << ": the file is whole again";
        store.SetInt("GOLD", 175);
        store.Flush();
        EXPECT_EQ(PreferenceStore(dir.string()).GetInt("GOLD"), 175) << c.name;
    }
}

// With neither the file nor the backup readable, the caller's default comes back. Each of the two
// is kept aside under its own name and logs its own error.
TEST_F(PreferenceStoreTest, WithBothFilesDamagedItStartsFromDefaultsAndKeepsBoth) {
    {
        PreferenceStore store(folder().string());
        store.SetInt("GOLD", 1);
        store.SetInt("GOLD", 2);
    }
    const fs::path file = folder() / "preferences.json";
    WriteFile(file, "{");
    WriteFile(file.string() + ".bak", "}");
    PreferenceStore store(folder().string());
    EXPECT_EQ(store.GetInt("GOLD", -1), -1);
    EXPECT_EQ(ReadFile(file.string() + ".corrupt-1"), "{");
    EXPECT_EQ(ReadFile(file.string() + ".bak.corrupt-1"), "}");
    EXPECT_EQ(log().Count(engine::LogLevel::Error, "is damaged"), 2);
    // A second damage goes beside the first, not over it.
    WriteFile(file, "[");
    PreferenceStore again(folder().string());
    EXPECT_EQ(ReadFile(file.string() + ".corrupt-2"), "[");
}

TEST_F(PreferenceStoreTest, SetsFasterThanTheDiskStillLeaveAGoodBackupAndTheNewestFile) {
    const fs::path file = folder() / "preferences.json";
    {
        PreferenceStore store(folder().string());
        store.SetInt("GOLD", 1);
        store.SetString("NOTE", "gold 1");
        // Puts gold 1 and its note on disk before the fast sets begin, which gives the backup
        // check its lower bound of 1.
        store.Flush();
        for (int gold = 2; gold <= 400; ++gold) {
            store.SetInt("GOLD", gold);  // most of these are superseded before their turn
            store.SetString("NOTE", "gold " + std::to_string(gold));
            EXPECT_EQ(store.GetInt("GOLD"), gold) << "reads see a Set at once";
        }
    }  // closing flushes
    EXPECT_EQ(PreferenceStore(folder().string()).GetInt("GOLD"), 400);
    // Twenty characters are no whole store, so the next open has to fall back on the backup.
    WriteFile(file, ReadFile(file).substr(0, 20));
    log().Clear();
    PreferenceStore store(folder().string());
    const int gold = store.GetInt("GOLD", -1);
    EXPECT_GE(gold, 1) << "the backup holds values that were once written whole";
    EXPECT_LT(gold, 400);
    // A written text holds the values of one moment: the note is set after the gold.
    const std::string note = store.GetString("NOTE");
    // With gold 37 the note is "gold 37", or "gold 36" when the text was taken between the two
    // sets of one round.
    EXPECT_TRUE(note == "gold " + std::to_string(gold) ||
                note == "gold " + std::to_string(gold - 1))
        << note << " beside gold " << gold;
    EXPECT_EQ(log().Count(engine::LogLevel::Error, "is damaged"), 1);
}

TEST_F(PreferenceStoreTest, AWriteTheDiskRefusesIsLoggedOnceAndSaveTriesAgain) {
    // With the folder gone, the backup's temporary is the file that can't be created. The end of
    // its name varies, so the prefix is matched.
    const std::string backupTemp = (folder() / "preferences.json.bak.tmp-").string();
    {
        PreferenceStore store(folder().string());
        store.SetInt("GOLD", 5);
        EXPECT_TRUE(store.Flush());
        fs::remove_all(folder());
        log().Clear();
        store.SetInt("GOLD", 6);
        EXPECT_FALSE(store.Flush());
        EXPECT_EQ(log().Count(engine::LogLevel::Error), 1);
        EXPECT_EQ(
            log().Count(engine::LogLevel::Error, "PreferenceStore: cannot create " + backupTemp),
            1);
        EXPECT_TRUE(log().Contains("No such file or directory"));
        EXPECT_EQ(store.GetInt("GOLD"), 6) << "the value stays set";
        fs::create_directories(folder());
        // No Set comes before this: Save alone must write the value that the failed Flush left
        // unsaved.
        EXPECT_TRUE(store.Save());
        EXPECT_EQ(PreferenceStore(folder().string()).GetInt("GOLD"), 6);
    }
    // Counted after the block, so an error logged again on closing would show up too.
    EXPECT_EQ(log().Count(engine::LogLevel::Error), 1) << "an error is logged once";

    // An error no Flush waited for is logged when the store closes.
    {
        PreferenceStore store(folder().string());
        fs::remove_all(folder());
        log().Clear();
        store.SetInt("GOLD", 7);
    }
    EXPECT_EQ(log().Count(engine::LogLevel::Error, "PreferenceStore: cannot create " + backupTemp),
              1);
}

TEST_F(PreferenceStoreTest, StaleTemporariesFromACrashAreRemovedOnOpen) {
    // WriteFile makes no folders, and no store has been opened here yet.
    fs::create_directories(folder());
    WriteFile(folder() / "preferences.json.tmp-123-1-99", "half");
    WriteFile(folder() / "preferences.json.bak.tmp-123-2-98", "half");
    WriteFile(folder() / "unrelated.txt", "mine");
    PreferenceStore store(folder().string());
    EXPECT_FALSE(fs::exists(folder() / "preferences.json.tmp-123-1-99"));
    EXPECT_FALSE(fs::exists(folder() / "preferences.json.bak.tmp-123-2-98"));
    EXPECT_TRUE(fs::exists(folder() / "unrelated.txt"));
}

TEST_F(PreferenceStoreTest, ParseAcceptsOnlyWholeStores) {
    std::map<std::string, PreferenceStore::Value, std::less<>> values{
        {"A", 1}, {"B", 2.5f}, {"C", std::string("three")}};
    const std::string text = PreferenceStore::Serialize(values);
    auto parsed = PreferenceStore::Parse(text);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, values);
    // A text of 200 characters is tried at lengths 0 to 198; at 199 just the newline is missing,
    // and that may parse.
    for (std::size_t n = 0; n + 1 < text.size(); ++n) {  // the final newline is optional
        EXPECT_FALSE(PreferenceStore::Parse(text.substr(0, n))) << n;
    }
    // Among the broken rules: a value has exactly one type, and 3000000000 is beyond the int
    // maximum of 2147483647.
    for (const char* bad :
         {"", "null", "[]", R"({"format": "preferences", "version": 1})",
          R"({"format": "preferences", "version": 1, "values": {"A": {"int": 1, "float": 2}}})",
          R"({"format": "preferences", "version": 1, "values": {"A": {"int": 3000000000}}})",
          R"({"format": "preferences", "version": 1, "values": {"A": {"bool": true}}})",
          R"({"format": "other", "version": 1, "values": {}})"}) {
        EXPECT_FALSE(PreferenceStore::Parse(bad)) << bad;
    }
}

TEST_F(PreferenceStoreTest, RandomlyMutatedFilesNeverCrashTheParser) {
    std::map<std::string, PreferenceStore::Value, std::less<>> values{
        {"GOLD", 120}, {"VOLUME", 0.5f}, {"NAME", std::string("Ann")}};
    const std::string valid = PreferenceStore::Serialize(values);
    // The fixed seed repeats the same mutations on each run, so a failure can be reproduced.
    engine::RandomStream random(99);
    int accepted = 0;
    for (int i = 0; i < 5000; ++i) {
        std::string text = valid;
        // This needs Range to leave out its upper bound: an index equal to text.size() would lie
        // past the last character.
        const auto at = static_cast<std::size_t>(random.Range(0, static_cast<int>(text.size())));
        text[at] = static_cast<char>(random.Range(0, 256));
        if (random.Range(0, 2) == 0)
            text.resize(static_cast<std::size_t>(random.Range(0, static_cast<int>(text.size()))));
        if (auto parsed = PreferenceStore::Parse(text)) {
            ++accepted;  // a harmless change (white space, a digit): still a whole store
            // One changed byte or a cut can't add a key to the three in the text.
            EXPECT_LE(parsed->size(), 3u);
        }
    }
    EXPECT_LT(accepted, 5000);
}

}  // namespace
}  // namespace storagetest
