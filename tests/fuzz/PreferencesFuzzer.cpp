// Fuzzes the preference file reader: the parser on its own and the whole load path of a store
// opened over a file (and, when the input asks for one, a backup) holding the input's bytes.
//
// Input: byte 0 holds flags; bit 0 set means the rest is "<file>\x1e<backup>", else the rest
// is the file alone.
//
// Rules every input keeps:
//   - whatever Parse accepts, Serialize writes back to a text that parses to the same values;
//   - a store reads exactly the file's values when the file parses, else exactly the backup's
//     when that parses, else none; every file it could not use is logged with its path and kept
//     aside byte for byte, and a good backup is copied back over the damaged file.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "FuzzWorld.h"
#include "platform/storage/PreferenceStore.h"

namespace {

namespace fs = std::filesystem;
using engine::PreferenceStore;
using Values = std::map<std::string, PreferenceStore::Value, std::less<>>;

constexpr std::string_view kProbeKey = "FUZZ_PROBE";
constexpr int kProbeValue = 7;

bool SameValue(const PreferenceStore::Value& a, const PreferenceStore::Value& b) {
    if (a.index() != b.index())
        return false;
    if (const float* f = std::get_if<float>(&a)) {
        const float g = std::get<float>(b);
        return (std::isnan(*f) && std::isnan(g)) || *f == g;
    }
    return a == b;
}

bool SameValues(const Values& a, const Values& b) {
    if (a.size() != b.size())
        return false;
    for (const auto& [key, value] : a) {
        auto it = b.find(key);
        if (it == b.end() || !SameValue(value, it->second))
            return false;
    }
    return true;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const bool withBackup = (data[0] & 1) != 0;
    std::string_view file = fuzz::AsText(data + 1, size - 1);
    std::optional<std::string_view> backup;
    if (withBackup) {
        const std::size_t split = file.find('\x1e');
        backup = split == std::string_view::npos ? std::string_view() : file.substr(split + 1);
        file = file.substr(0, split == std::string_view::npos ? file.size() : split);
    }

    fuzz::FuzzWorld& world = fuzz::FuzzWorld::Get();
    engine::LogCapture log;
    const std::optional<Values> fromFile = PreferenceStore::Parse(file);
    if (fromFile) {
        const std::optional<Values> again =
            PreferenceStore::Parse(PreferenceStore::Serialize(*fromFile));
        fuzz::Require(again && SameValues(*again, *fromFile),
                      "what Parse accepts is written back to the same values", log);
    }
    const std::optional<Values> fromBackup =
        backup ? PreferenceStore::Parse(*backup) : std::nullopt;

    const fs::path folder = world.FreshFolder();
    const fs::path main = folder / "preferences.json";
    const fs::path bak = folder / "preferences.json.bak";
    WriteFile(main, file);
    if (backup)
        WriteFile(bak, *backup);

    Values expected;
    {
        PreferenceStore store(folder.string());
        if (fromFile) {
            expected = *fromFile;
            fuzz::Require(!fuzz::Logged(log, engine::LogLevel::Error, {}),
                          "a whole file opens without an error", log);
        } else {
            fuzz::Require(fuzz::Logged(log, engine::LogLevel::Error, main.string() + " is damaged"),
                          "a damaged file is logged with its path", log);
            fuzz::Require(ReadFile(main.string() + ".corrupt-1") == file,
                          "a damaged file is kept aside as it was", log);
            if (fromBackup) {
                expected = *fromBackup;
                fuzz::Require(ReadFile(main) == *backup,
                              "a good backup is copied back over the damaged file", log);
            } else if (backup) {
                fuzz::Require(
                    fuzz::Logged(log, engine::LogLevel::Error, bak.string() + " is damaged"),
                    "a damaged backup is logged with its path", log);
                fuzz::Require(ReadFile(bak.string() + ".corrupt-1") == *backup,
                              "a damaged backup is kept aside as it was", log);
            }
        }
        for (const auto& [key, value] : expected) {
            bool same = false;
            if (const int* i = std::get_if<int>(&value))
                same = store.GetInt(key, *i == 0 ? 1 : 0) == *i;
            else if (const float* f = std::get_if<float>(&value))
                same = SameValue(store.GetFloat(key, std::isnan(*f) ? 0.0f : NAN), *f);
            else
                same = store.GetString(key, std::get<std::string>(value) + "x") ==
                       std::get<std::string>(value);
            fuzz::Require(same && store.HasKey(key), "the store reads every value of its file",
                          log);
        }
        // One write shows everything the store holds: the values read, plus the probe.
        store.SetInt(kProbeKey, kProbeValue);
    }
    expected[std::string(kProbeKey)] = kProbeValue;
    const std::optional<Values> stored = PreferenceStore::Parse(ReadFile(main));
    fuzz::Require(stored && SameValues(*stored, expected),
                  "the store holds exactly the values it read, nothing more", log);
    return 0;
}
