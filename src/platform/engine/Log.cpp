/*
 * Passes each log line to stderr, unless the console is switched off, and then to the registered
 * sinks. The level functions all go through Write, which reads one process-wide state that
 * AddSink, RemoveSink and SetConsoleEnabled change. LogCapture is a sink too: it registers on
 * construction, collects lines, and unregisters on destruction.
 */
#include "Log.h"

#include <cstdio>
#include <utility>

namespace engine {

namespace {

struct LogState {
    std::vector<std::pair<int, Log::Sink>> sinks;
    int nextId = 1;
    bool console = true;
};

// Built on the first call, so code that logs during static initialisation finds it ready.
LogState& State() {
    static LogState state;
    return state;
}

const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "";
        case LogLevel::Warning:
            return "Warning: ";
        case LogLevel::Error:
            return "Error: ";
    }
    return "";
}

}  // namespace

void Log::Info(std::string_view text) {
    Write(LogLevel::Info, text);
}
void Log::Warning(std::string_view text) {
    Write(LogLevel::Warning, text);
}
void Log::Error(std::string_view text) {
    Write(LogLevel::Error, text);
}

void Log::Write(LogLevel level, std::string_view text) {
    LogState& state = State();
    const LogLine line{level, std::string(text)};
    if (state.console) {
        // The precision limits the print to the view's length, because a string_view need not end
        // in a null.
        std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(text.size()), text.data());
    }
    if (state.sinks.empty())
        return;
    // A sink may add or remove sinks while it runs: iterate over a copy.
    const auto sinks = state.sinks;
    for (const auto& [id, sink] : sinks)
        sink(line);
}

int Log::AddSink(Sink sink) {
    LogState& state = State();
    // Ids are not reused: after 1 and 2 are handed out and 2 is removed, the next is 3, so an old
    // id cannot remove a newer sink.
    const int id = state.nextId++;
    state.sinks.emplace_back(id, std::move(sink));
    return id;
}

void Log::RemoveSink(int id) {
    auto& sinks = State().sinks;
    std::erase_if(sinks, [id](const auto& entry) { return entry.first == id; });
}

void Log::SetConsoleEnabled(bool enabled) {
    State().console = enabled;
}

LogCapture::LogCapture() {
    // The sink holds this object's address, so a capture must stay where it was built.
    sink_ = Log::AddSink([this](const LogLine& line) { lines_.push_back(line); });
}

LogCapture::~LogCapture() {
    Log::RemoveSink(sink_);
}

int LogCapture::Count(LogLevel level, std::string_view fragment) const {
    int count = 0;
    for (const LogLine& line : lines_) {
        // An empty fragment is found in every text, so the default argument counts all lines of
        // the level.
        if (line.level == level && line.text.find(fragment) != std::string::npos)
            ++count;
    }
    return count;
}

bool LogCapture::Contains(std::string_view fragment) const {
    for (const LogLine& line : lines_) {
        if (line.text.find(fragment) != std::string::npos)
            return true;
    }
    return false;
}

}  // namespace engine
