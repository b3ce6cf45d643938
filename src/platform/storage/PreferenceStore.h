#pragma once
// PreferenceStore: typed key-value preferences kept in one file under the data folder.
// A Set changes the values at once (reads see it at once) and hands the file's new text to a
// background writer, so no frame waits on the disk. The writer writes the newest text with
// write-temp + fsync + rename (the folder fsynced too), keeping the previous good file as
// "<file>.bak"; a text superseded before its turn is never written. Flush waits for the disk,
// the destructor flushes. A background write's errors are logged on the store's thread, at its
// next Set, Delete, Flush, Save or close. A corrupt or truncated file is logged with its path,
// moved aside as "<file>.corrupt-<n>", and the backup is read instead, so no good value is lost.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "CoalescingWriter.h"

namespace engine {

class PreferenceStore {
public:
    /// Opens (or starts) the store file "<directory>/<fileName>"; the folder is created.
    explicit PreferenceStore(std::string directory, std::string fileName = "preferences.json");
    /// Flushes: everything set is on disk (or its error logged) when the store is gone.
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    bool HasKey(std::string_view key) const;

    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    void DeleteKey(std::string_view key);
    void DeleteAll();

    /// Waits until everything set so far is on disk; false (and a logged error) if the disk
    /// refused the last write. Another store opened on the file afterwards reads every value.
    bool Flush();
    /// Writes the values now, trying again a write the disk refused, and flushes; false (and a
    /// logged error) if the disk refused.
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
    /// The crash-safe replacement of `target`; false (with the error line added) on failure.
    bool WriteAtomically(const std::string& target, const std::string& text,
                         std::vector<std::string>& errors) const;
    /// The writer's job: the backup from the last good text, then the file from `text`.
    bool WriteText(const std::string& text, std::vector<std::string>& errors);
    void SetValue(std::string_view key, Value value);
    /// Hands the values' text to the writer; logs the errors of writes finished meanwhile.
    void Changed();
    void LogWriteErrors();
    std::string KeepAside(const std::string& damaged);
    void RemoveStaleTemporaries();

    std::string directory_;
    std::string path_;
    std::string backupPath_;
    std::map<std::string, Value, std::less<>> values_;
    // What the target file holds, when it is good: the writer's own once the store is open.
    std::optional<std::string> lastGoodText_;
    CoalescingWriter writer_;  // last: it stops before the state its writes use goes
};

}  // namespace engine
