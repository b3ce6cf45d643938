#include "FileBytes.h"

#include <fcntl.h>     // open
#include <sys/stat.h>  // fstat: the size to read
#include <unistd.h>    // read, close
#include <cerrno>
#include <cstring>
#include <utility>

namespace engine {

namespace {

// Closes the descriptor however the read ends.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

// Up to `count` bytes into `into`, retrying interrupted reads; -1 on an error, else how many
// bytes came before the end of the file.
long ReadUpTo(int fd, std::uint8_t* into, std::size_t count) {
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = ::read(fd, into + got, count - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += std::size_t(n);
    }
    return long(got);
}

}  // namespace

std::optional<FileBytes> FileBytes::Read(const std::string& path) {
    const Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0)
        return std::nullopt;
    struct stat status {};
    if (::fstat(file.fd, &status) != 0 || S_ISDIR(status.st_mode))
        return std::nullopt;
    FileBytes out;
    if (S_ISREG(status.st_mode)) {
        const std::size_t size = status.st_size > 0 ? std::size_t(status.st_size) : 0;
        out.data_ = std::make_unique_for_overwrite<std::uint8_t[]>(size);
        const long got = ReadUpTo(file.fd, out.data_.get(), size);
        if (got < 0)
            return std::nullopt;
        out.size_ = std::size_t(got);
        return out;
    }
    // Not a file whose size can be asked (a pipe): read as it comes, growing the buffer.
    std::size_t capacity = 0;
    for (;;) {
        if (out.size_ == capacity) {
            const std::size_t grown = capacity == 0 ? 64 * 1024 : capacity * 2;
            auto bigger = std::make_unique_for_overwrite<std::uint8_t[]>(grown);
            if (out.size_ != 0)
                std::memcpy(bigger.get(), out.data_.get(), out.size_);
            out.data_ = std::move(bigger);
            capacity = grown;
        }
        const long got = ReadUpTo(file.fd, out.data_.get() + out.size_, capacity - out.size_);
        if (got < 0)
            return std::nullopt;
        out.size_ += std::size_t(got);
        if (out.size_ < capacity)
            return out;  // the end came before the buffer filled
    }
}

std::unique_ptr<std::uint8_t[]> FileBytes::Release() {
    size_ = 0;
    return std::move(data_);
}

}  // namespace engine
