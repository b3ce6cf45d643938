/*
 * Keeps typed preferences in memory and mirrors them to a JSON file with a backup. The constructor
 * loads the main file or else the backup; after that the getters read values_, and each real
 * change serialises the whole map and submits it to the writer, whose thread runs WriteText.
 * lastGoodText_ is set while loading and then belongs to that thread, so the caller's side must
 * not touch it. Write errors are collected there and logged later by the caller through
 * LogWriteErrors. Flush waits for the disk, and Save forces a submission first.
 */
#include "PreferenceStore.h"

#include <fcntl.h>  // open flags for the durable writes
#include <sys/stat.h>
#include <unistd.h>  // write, fsync, close, getpid
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include <nlohmann/json.hpp>

#include "../engine/Log.h"

namespace engine {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// File layout: {"format": "preferences", "version": 1,
//               "values": {"GOLD": {"int": 120}, "VOLUME": {"float": 0.5}, "NAME": {"string":
//               "x"}}}
// Floats that JSON cannot hold (nan, inf) are written as the strings "nan", "inf", "-inf".
constexpr int kFormatVersion = 1;
constexpr std::string_view kFormatName = "preferences";
constexpr std::string_view kTempMarker = ".tmp-";

std::string ErrnoText() {
    return std::strerror(errno);
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void SyncFolder(const std::string& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);  // makes the rename itself durable
    ::close(fd);
}

// Tells three outcomes apart: exists false for a missing file, exists true with no text for an
// unreadable one, and the text otherwise. An empty file gives an empty text, which Parse then
// rejects.
std::optional<std::string> ReadFile(const std::string& path, bool& exists) {
    std::error_code ec;
    exists = fs::exists(path, ec);
    if (!exists)
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// nlohmann writes a non-finite number as null, which would lose the value, so these become
// strings.
json FloatJson(float f) {
    if (std::isnan(f))
        return "nan";
    if (std::isinf(f))
        return f > 0 ? "inf" : "-inf";
    return f;
}

std::optional<float> FloatFromJson(const json& j) {
    if (j.is_number())
        return j.get<float>();
    if (!j.is_string())
        return std::nullopt;
    const std::string s = j.get<std::string>();
    if (s == "nan")
        return std::nanf("");
    if (s == "inf")
        return INFINITY;
    if (s == "-inf")
        return -INFINITY;
    return std::nullopt;
}

}  // namespace

// The writer is built before the paths are known, which works because it calls WriteText only for
// a submitted text, and the constructor submits none. Removing stale temporaries and loading need
// path_ and backupPath_, so they come last.
PreferenceStore::PreferenceStore(std::string directory, std::string fileName)
    : directory_(std::move(directory)),
      writer_([this](const std::string& text, std::vector<std::string>& errors) {
          return WriteText(text, errors);
      }) {
    std::error_code ec;
    fs::create_directories(directory_, ec);
    if (ec)
        Log::Error("PreferenceStore: cannot create the folder " + directory_ + ": " + ec.message());
    path_ = (fs::path(directory_) / fileName).string();
    backupPath_ = path_ + ".bak";
    RemoveStaleTemporaries();
    Load();
}

PreferenceStore::~PreferenceStore() {
    Flush();
}

// Object keys come out sorted, so equal values give equal text, which WriteText relies on to skip
// needless writes. GOLD set to 120 becomes an entry with the single field int.
std::string PreferenceStore::Serialize(const std::map<std::string, Value, std::less<>>& values) {
    json out = json::object();
    out["format"] = kFormatName;
    out["version"] = kFormatVersion;
    json entries = json::object();
    for (const auto& [key, value] : values) {
        if (const int* i = std::get_if<int>(&value))
            entries[key] = {{"int", *i}};
        else if (const float* f = std::get_if<float>(&value))
            entries[key] = {{"float", FloatJson(*f)}};
        else
            entries[key] = {{"string", std::get<std::string>(value)}};
    }
    out["values"] = std::move(entries);
    return out.dump(1) + "\n";
}

// All or nothing: one bad entry rejects the whole document, and Load then treats the file as
// damaged. Another version number is rejected in the same way.
std::optional<std::map<std::string, PreferenceStore::Value, std::less<>>> PreferenceStore::Parse(
    std::string_view text) {
    const json document = json::parse(text, nullptr, false);
    if (!document.is_object())
        return std::nullopt;
    auto format = document.find("format");
    auto version = document.find("version");
    auto values = document.find("values");
    if (format == document.end() || !format->is_string() ||
        format->get<std::string>() != kFormatName)
        return std::nullopt;
    if (version == document.end() || !version->is_number_integer() ||
        version->get<long long>() != kFormatVersion) {
        return std::nullopt;
    }
    if (values == document.end() || !values->is_object())
        return std::nullopt;
    std::map<std::string, Value, std::less<>> out;
    for (auto it = values->begin(); it != values->end(); ++it) {
        const json& entry = it.value();
        if (!entry.is_object() || entry.size() != 1)
            return std::nullopt;
        const std::string& type = entry.begin().key();
        const json& v = entry.begin().value();
        if (type == "int") {
            if (!v.is_number_integer())
                return std::nullopt;
            // Read wide first, so that 3000000000 is refused instead of being cut down to an int.
            const long long wide = v.get<long long>();
            if (wide < INT32_MIN || wide > INT32_MAX)
                return std::nullopt;
            out.emplace(it.key(), static_cast<int>(wide));
        } else if (type == "float") {
            const std::optional<float> f = FloatFromJson(v);
            if (!f)
                return std::nullopt;
            out.emplace(it.key(), *f);
        } else if (type == "string") {
            if (!v.is_string())
                return std::nullopt;
            out.emplace(it.key(), v.get<std::string>());
        } else {
            return std::nullopt;
        }
    }
    return out;
}

void PreferenceStore::RemoveStaleTemporaries() {
    // Left behind by a crash between writing and renaming; the target is still whole.
    const std::string prefixes[] = {
        fs::path(path_).filename().string() + std::string(kTempMarker),
        fs::path(backupPath_).filename().string() + std::string(kTempMarker)};
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(directory_, ec)) {
        const std::string name = e.path().filename().string();
        for (const std::string& prefix : prefixes) {
            if (name.rfind(prefix, 0) == 0) {
                std::error_code removeError;
                fs::remove(e.path(), removeError);
            }
        }
    }
}

// Picks the first free number, so an existing .corrupt-1 is kept and the next file becomes
// .corrupt-2. Returns the name under which the file now lies, which is the old one when the move
// failed or all 9999 names are taken.
std::string PreferenceStore::KeepAside(const std::string& damaged) {
    for (int n = 1; n < 10000; ++n) {
        const std::string aside = damaged + ".corrupt-" + std::to_string(n);
        std::error_code ec;
        if (fs::exists(aside, ec))
            continue;
        fs::rename(damaged, aside, ec);
        if (ec)
            return damaged;  // could not move it: at least it is never overwritten silently
        return aside;
    }
    return damaged;
}

// Takes the first file that parses, main before backup. A missing file is passed over silently, an
// unreadable one is left in place, and a damaged one is moved aside. With neither usable, values_
// stays empty and lastGoodText_ unset.
void PreferenceStore::Load() {
    for (const std::string* file : {&path_, &backupPath_}) {
        bool exists = false;
        const std::optional<std::string> text = ReadFile(*file, exists);
        if (!exists)
            continue;
        if (!text) {
            Log::Error("PreferenceStore: cannot read " + *file + "; trying the backup");
            continue;
        }
        if (auto parsed = Parse(*text)) {
            values_ = std::move(*parsed);
            if (file == &path_) {
                lastGoodText_ = *text;
            } else {
                Log::Warning("PreferenceStore: read the backup " + backupPath_);
                // Restore the main file from the backup so both are good again.
                std::vector<std::string> errors;
                // If this fails, lastGoodText_ stays unset, so the next WriteText makes no new
                // backup and leaves the good one alone.
                if (WriteAtomically(path_, *text, errors))
                    lastGoodText_ = *text;
                for (const std::string& error : errors)
                    Log::Error(error);
            }
            return;
        }
        const std::string aside = KeepAside(*file);
        Log::Error("PreferenceStore: " + *file +
                   " is damaged (truncated or not a preference file); kept as " + aside +
                   (file == &path_ ? "; reading the backup" : "; starting from defaults"));
    }
}

// Writes a temporary beside the target, syncs it and renames it over the target, so readers see
// the old file or the new one, never a part. The rename must follow the fsync, or a crash could
// leave the name on incomplete data.
bool PreferenceStore::WriteAtomically(const std::string& target, const std::string& text,
                                      std::vector<std::string>& errors) const {
    static std::atomic<std::uint64_t> counter = 0;  // shared by every store's writer
    std::random_device entropy;
    // Process id, counter and random number keep names apart between processes and writers; O_EXCL
    // turns a remaining clash into an error instead of overwriting.
    const std::string temp = target + std::string(kTempMarker) + std::to_string(::getpid()) + "-" +
                             std::to_string(++counter) + "-" + std::to_string(entropy());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        errors.push_back("PreferenceStore: cannot create " + temp + ": " + ErrnoText());
        return false;
    }
    const bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
    // Taken before close and unlink, which may change errno.
    const std::string writeError = written ? std::string() : ErrnoText();
    ::close(fd);
    if (!written) {
        errors.push_back("PreferenceStore: cannot write " + temp + ": " + writeError);
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        errors.push_back("PreferenceStore: cannot replace " + target + ": " + ErrnoText());
        ::unlink(temp.c_str());
        return false;
    }
    SyncFolder(directory_);
    return true;
}

// Runs on the writer's thread. With A on disk, text B puts A in the backup and B in the main file;
// C then puts B in the backup. A failed step leaves lastGoodText_ unchanged, so the next attempt
// starts from the same good text.
bool PreferenceStore::WriteText(const std::string& text, std::vector<std::string>& errors) {
    if (lastGoodText_ && *lastGoodText_ == text)
        return true;
    // The previous good file becomes the backup before the new one replaces it, so a crash at
    // any point leaves at least one whole file holding the newest or the previous values.
    if (lastGoodText_ && !WriteAtomically(backupPath_, *lastGoodText_, errors))
        return false;
    if (!WriteAtomically(path_, text, errors))
        return false;
    lastGoodText_ = text;
    return true;
}

void PreferenceStore::LogWriteErrors() {
    for (const std::string& error : writer_.TakeErrors())
        Log::Error(error);
}

// Runs on each change, but in a burst the writer drops superseded texts. The errors logged here
// may come from earlier writes, since this one need not have finished.
void PreferenceStore::Changed() {
    writer_.Submit(Serialize(values_));
    LogWriteErrors();
}

bool PreferenceStore::Flush() {
    const bool ok = writer_.Flush();
    LogWriteErrors();
    return ok;
}

// Submits even when nothing changed, which retries after a failed write; if the text is already on
// disk, WriteText returns true without writing.
bool PreferenceStore::Save() {
    writer_.Submit(Serialize(values_));
    return Flush();
}

void PreferenceStore::SetValue(std::string_view key, Value value) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        // The variant compares type as well as value, so int 1 over float 1.0 counts as a change,
        // while the same int again costs no write.
        if (it->second == value &&
            !(std::holds_alternative<float>(value) && std::isnan(std::get<float>(value))))
            return;
        it->second = std::move(value);
    } else {
        values_.emplace(std::string(key), std::move(value));
    }
    Changed();
}

// A value of another type counts as absent and is not converted: asking for VOLUME stored as float
// 0.5 gives defaultValue. The other getters do the same.
int PreferenceStore::GetInt(std::string_view key, int defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end())
        return defaultValue;
    const int* v = std::get_if<int>(&it->second);
    return v != nullptr ? *v : defaultValue;
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end())
        return defaultValue;
    const float* v = std::get_if<float>(&it->second);
    return v != nullptr ? *v : defaultValue;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end())
        return std::string(defaultValue);
    const std::string* v = std::get_if<std::string>(&it->second);
    return v != nullptr ? *v : std::string(defaultValue);
}

bool PreferenceStore::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void PreferenceStore::SetInt(std::string_view key, int value) {
    SetValue(key, value);
}
void PreferenceStore::SetFloat(std::string_view key, float value) {
    SetValue(key, value);
}
void PreferenceStore::SetString(std::string_view key, std::string_view value) {
    SetValue(key, std::string(value));
}

void PreferenceStore::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end())
        return;
    values_.erase(it);
    Changed();
}

// An empty store skips the write, like DeleteKey for an absent key.
void PreferenceStore::DeleteAll() {
    if (values_.empty())
        return;
    values_.clear();
    Changed();
}

}  // namespace engine
