#pragma once
// FuzzWorld: the one application every fuzz input runs in. It is made on first use over the
// repository's content folder and a private data folder, with every component type of the game
// and the fire simulation registered and every file loader installed. The console log is quiet;
// each input's lines are captured so that a broken rule can show them.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"

namespace fuzz {

class FuzzWorld {
public:
    static FuzzWorld& Get();

    engine::Application& app() { return *app_; }
    /// A folder for the files of one input, emptied before it is returned.
    std::filesystem::path FreshFolder();

private:
    FuzzWorld();
    std::filesystem::path root_;
    std::unique_ptr<engine::Application> app_;
};

/// The input as text (bytes as they are, NULs included).
inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

/// Whether any captured line of `level` or worse names `fragment`.
bool Logged(const engine::LogCapture& log, engine::LogLevel atLeast, std::string_view fragment);

/// A rule of the reader that every input must keep: when it is broken, prints `what` and the
/// input's log, then aborts so that the fuzzer keeps the input as a crash.
void Require(bool holds, std::string_view what, const engine::LogCapture& log);

}  // namespace fuzz
