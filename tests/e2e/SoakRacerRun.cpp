/*
 * Runs the game as a child process under a time limit and turns what it printed into data that
 * tests can check. RunRacer collects the exit state and both output streams through files in a
 * temporary folder; FieldLines and ErrorLines then pick key=value records and error reports out of
 * such text. Failures of the helpers themselves are recorded as test failures, and the caller
 * still gets a value back.
 */
#include "SoakRacerRun.h"

#include <fcntl.h>
#include <spawn.h>  // posix_spawn: the game as a child process
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

extern char** environ;

namespace soak {

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

RacerRun RunRacer(const std::vector<std::string>& args, double limitSeconds) {
    RacerRun run;
    TempFolder io("racer-run");
    const fs::path outPath = fs::path(io.path()) / "out";
    const fs::path logPath = fs::path(io.path()) / "log";
    // argv points into these strings, so the vector must not change once the pointers are taken.
    std::vector<std::string> words{RACER_BINARY};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Sending output to files rather than pipes means the child never waits for a reader while the
    // parent only polls.
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = -1;
    const auto start = std::chrono::steady_clock::now();
    const int rc = posix_spawn(&pid, words[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        ADD_FAILURE() << "cannot start " << words[0];
        return run;
    }
    int status = 0;
    for (;;) {
        // WNOHANG returns at once while the child runs, which lets the loop check the time limit
        // about every 20 ms.
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        run.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // After SIGKILL the blocking wait collects the child, so no zombie remains and its files
        // are complete before they are read.
        if (run.seconds > limitSeconds) {
            run.timedOut = true;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    // The kill sent at the time limit is reported as timedOut alone, keeping signal for a child
    // that died by itself.
    if (WIFSIGNALED(status) && !run.timedOut)
        run.signal = WTERMSIG(status);
    run.out = ReadFile(outPath);
    run.log = ReadFile(logPath);
    return run;
}

std::vector<std::map<std::string, std::string>> FieldLines(const std::string& text,
                                                           const std::string& prefix) {
    // A value runs to the next white space: "race=1 time=42.5" gives race "1" and time "42.5". If
    // a key repeats in a line, the last value stays.
    static const std::regex field(R"((\w+)=(\S+))");
    std::vector<std::map<std::string, std::string>> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(prefix, 0) != 0)
            continue;
        std::map<std::string, std::string> fields;
        for (auto it = std::sregex_iterator(line.begin(), line.end(), field);
             it != std::sregex_iterator(); ++it) {
            fields[(*it)[1]] = (*it)[2];
        }
        lines.push_back(std::move(fields));
    }
    return lines;
}

// A missing field fails the test and yields -1, so the caller can go on; text that does not start
// with a number makes stoll throw.
long long IntField(const std::map<std::string, std::string>& line, const std::string& key) {
    auto it = line.find(key);
    if (it == line.end()) {
        ADD_FAILURE() << "no field " << key;
        return -1;
    }
    return std::stoll(it->second);
}

std::vector<std::string> ErrorLines(const std::string& log) {
    std::vector<std::string> errors;
    std::istringstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        // "Error: " must begin the line, while the sanitizer texts may stand anywhere in it, since
        // file positions or process numbers can precede them.
        if (line.rfind("Error: ", 0) == 0 || line.find("runtime error:") != std::string::npos ||
            line.find("Sanitizer") != std::string::npos)
            errors.push_back(line);
    }
    return errors;
}

TempFolder::TempFolder(const std::string& prefix) {
    std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr)
        ADD_FAILURE() << "cannot create a temporary folder";
    path_ = pattern;
}

TempFolder::~TempFolder() {
    // A destructor must not throw, so a failed removal is dropped.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

}  // namespace soak
