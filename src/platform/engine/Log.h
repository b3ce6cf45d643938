#pragma once
// Log: the engine log with three levels. Sinks receive every line; tests capture lines with
// LogCapture.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    using Sink = std::function<void(const LogLine&)>;
    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Write(LogLevel level, std::string_view text);
    /// Adds a sink; the returned id removes it. The default sink prints to stderr.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
    /// Whether the default stderr sink prints (tests and headless runs may silence it).
    static void SetConsoleEnabled(bool enabled);
};

/// Records every log line written while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::vector<LogLine>& lines() const { return lines_; }
    /// Number of lines of `level` whose text contains `fragment`.
    int Count(LogLevel level, std::string_view fragment = {}) const;
    bool Contains(std::string_view fragment) const;
    void Clear() { lines_.clear(); }

private:
    int sink_;
    std::vector<LogLine> lines_;
};

}  // namespace engine
