#pragma once
// FileBytes: a file's bytes read whole with one open, one size query and as few reads as the
// file takes, into a buffer of its size that is not cleared first (a stream would add a
// buffer of its own, three seeks and, for text, a growing string copied again).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace engine {

class FileBytes {
public:
    /// The bytes of the file at `path` (up to its size when it was opened, fewer if it ends
    /// sooner); nullopt when it cannot be opened or read (a folder cannot).
    static std::optional<FileBytes> Read(const std::string& path);

    std::size_t size() const { return size_; }
    std::span<const std::uint8_t> bytes() const { return {data_.get(), size_}; }
    std::string_view text() const { return {reinterpret_cast<const char*>(data_.get()), size_}; }
    /// Hands the buffer over (size() bytes of it are the file's); this holds nothing after.
    std::unique_ptr<std::uint8_t[]> Release();

private:
    std::unique_ptr<std::uint8_t[]> data_;
    std::size_t size_ = 0;
};

}  // namespace engine
