// storage_bench: the cost on the calling thread (the game's, inside a frame) of
//   BM_PreferenceSet         a preference Set: the values change and the text goes to the writer
//   BM_PreferenceSetFlushed  a Set that waits for the disk (two crash-safe file replacements)
//   BM_SinkLine              one event line appended to a sink kept open
//   BM_SinkLineReopened      the same line through an open, append and close per line
// A Set should cost the frame a small fraction of the flushed one.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/engine/Log.h"
#include "platform/storage/AppendFile.h"
#include "platform/storage/PreferenceStore.h"

namespace {

namespace fs = std::filesystem;

/// A fresh folder under the temporary directory, removed with it.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "storage-bench-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

/// The game's keys, so each text is as long as the game's file.
void FillLikeTheGame(engine::PreferenceStore& store) {
    store.SetInt("LEVELID", 4);
    store.SetInt("LASTLEVELID", 2);
    store.SetFloat("OPEN_MUSIC", 0);
    store.SetFloat("OPEN_VIBRATE", 1);
    store.Flush();
}

void BM_PreferenceSet(benchmark::State& state) {
    TempFolder folder;
    engine::PreferenceStore store(folder.path());
    FillLikeTheGame(store);
    int gold = 0;
    for (auto _ : state)
        store.SetInt("GOLD", ++gold);
    store.Flush();  // after the timed loop: the disk's time is not the caller's
}
BENCHMARK(BM_PreferenceSet)->Unit(benchmark::kMicrosecond);

void BM_PreferenceSetFlushed(benchmark::State& state) {
    TempFolder folder;
    engine::PreferenceStore store(folder.path());
    FillLikeTheGame(store);
    int gold = 0;
    for (auto _ : state) {
        store.SetInt("GOLD", ++gold);
        store.Flush();
    }
}
BENCHMARK(BM_PreferenceSetFlushed)->Unit(benchmark::kMicrosecond);

constexpr std::string_view kLine =
    R"({"sdk":"analytics","event":"progression","frame":10251,"status":"Complete",)"
    R"("progression":"1","score":100,"build":"1.0"})";

void BM_SinkLine(benchmark::State& state) {
    TempFolder folder;
    const std::string path = folder.path() + "/analytics.jsonl";
    engine::AppendFile sink;
    std::string error;
    for (auto _ : state)
        benchmark::DoNotOptimize(sink.AppendLine(path, kLine, error));
}
BENCHMARK(BM_SinkLine)->Unit(benchmark::kMicrosecond);

void BM_SinkLineReopened(benchmark::State& state) {
    TempFolder folder;
    const std::string path = folder.path() + "/analytics.jsonl";
    for (auto _ : state) {
        std::ofstream out(path, std::ios::app | std::ios::binary);
        out << kLine << '\n';
        out.flush();
        benchmark::DoNotOptimize(out.good());
    }
}
BENCHMARK(BM_SinkLineReopened)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    engine::Log::SetConsoleEnabled(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
