#pragma once
// Runs the game binary as a child process for the long-run and damaged-content tests: its
// output and its log kept apart, its end (exit code or signal) told apart, and a wall-clock
// limit after which it is killed, so a hang fails the test instead of stalling the suite.
#include <map>
#include <string>
#include <vector>

namespace soak {

struct RacerRun {
    int exitCode = -1;  // -1 unless it exited
    int signal = 0;     // the signal that ended it, 0 if none
    bool timedOut = false;
    std::string out;  // standard output: race lines, stats
    std::string log;  // standard error: the engine log, sanitizer reports
    double seconds = 0;
};

/// Runs RACER_BINARY with `args`; kills it after `limitSeconds` of wall-clock time.
RacerRun RunRacer(const std::vector<std::string>& args, double limitSeconds);

/// The "key=value" fields of every line of `text` that starts with `prefix`.
std::vector<std::map<std::string, std::string>> FieldLines(const std::string& text,
                                                           const std::string& prefix);
/// The integer value of `key`, or -1 (with a test failure) when the line has none.
long long IntField(const std::map<std::string, std::string>& line, const std::string& key);

/// Lines of the log at error level ("Error: ...") and sanitizer reports.
std::vector<std::string> ErrorLines(const std::string& log);

/// A temporary folder, removed with everything in it when this goes.
class TempFolder {
public:
    explicit TempFolder(const std::string& prefix);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace soak
