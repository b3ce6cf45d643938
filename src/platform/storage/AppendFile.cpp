/*
 * Appends newline-terminated lines to a file through a descriptor kept open between calls.
 * AppendLine reopens when there is none or the path differs, and a failed write closes it so the
 * next call starts afresh.
 */
#include "AppendFile.h"

#include <fcntl.h>
#include <unistd.h>  // write, close

#include <cerrno>
#include <cstring>

namespace engine {

AppendFile::~AppendFile() {
    Close();
}

void AppendFile::Close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool AppendFile::AppendLine(const std::string& path, std::string_view line, std::string& error) {
    if (fd_ < 0 || path != path_) {
        Close();
        path_ = path;
        fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
        if (fd_ < 0) {
            error = std::strerror(errno);
            return false;
        }
    }
    buffer_.assign(line);
    buffer_ += '\n';
    // write may take only part: of 10 bytes with 6 written, the last 4 go out in the next round.
    std::string_view rest = buffer_;
    while (!rest.empty()) {
        const ssize_t n = ::write(fd_, rest.data(), rest.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = std::strerror(n < 0 ? errno : EIO);
            Close();  // the next line opens the file again, as a first one would
            return false;
        }
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace engine
