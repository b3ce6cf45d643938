#pragma once
// AppendFile: a file that lines are appended to, kept open between lines so a line costs one
// write instead of an open, a write and a close. Each line goes out in a single append, so it is
// in the file (whole, after every line before it) when Append returns; a crash loses none.
#include <string>
#include <string_view>

namespace engine {

class AppendFile {
public:
    AppendFile() = default;
    ~AppendFile();
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    /// Appends `line` and a newline to `path` (created if missing), opening it on first use or
    /// when the path changes; false with `error` set (errno's text) when it cannot be written.
    bool AppendLine(const std::string& path, std::string_view line, std::string& error);

private:
    void Close();

    std::string path_;
    int fd_ = -1;
    std::string buffer_;  // the line and its newline, kept to avoid an allocation per line
};

}  // namespace engine
