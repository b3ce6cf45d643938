#pragma once
// PreferenceStore: typed key-value preferences kept in one file under the data folder.
// Every Set writes through with write-temp + fsync + rename (the folder fsynced too), keeping the
// previous good file as "<file>.bak". A corrupt or truncated file is logged with its path, moved
// aside as "<file>.corrupt-<n>", and the backup is read instead, so no good value is lost.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

class PreferenceStore {
public:
    /// Opens (or starts) the store file "<directory>/<fileName>"; the folder is created.
    explicit PreferenceStore(std::string directory, std::string fileName = "preferences.json");

    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    bool HasKey(std::string_view key) const;

    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    void DeleteKey(std::string_view key);
    void DeleteAll();

    /// Writes the file now; false (and a logged error) if the disk refused.
    bool Save();
    const std::string& path() const { return path_; }
    const std::string& backupPath() const { return backupPath_; }

    /// Parses a store file's text: nullopt when it is not a complete, valid store (fuzzing).
    using Value = std::variant<int, float, std::string>;
    static std::optional<std::map<std::string, Value, std::less<>>> Parse(std::string_view text);
    /// The file text for a set of values (format version 1).
    static std::string Serialize(const std::map<std::string, Value, std::less<>>& values);

private:
    void Load();
    bool WriteAtomically(const std::string& target, const std::string& text);
    void SetValue(std::string_view key, Value value);
    std::string KeepAside(const std::string& damaged);
    void RemoveStaleTemporaries();

    std::string directory_;
    std::string path_;
    std::string backupPath_;
    std::map<std::string, Value, std::less<>> values_;
    std::optional<std::string> lastGoodText_;  // what the target file holds, when it is good
};

}  // namespace engine
