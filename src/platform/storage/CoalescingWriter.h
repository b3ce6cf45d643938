#pragma once
// CoalescingWriter: one background thread that writes texts handed to it, in the order given,
// so the caller never waits on the disk. Only the newest text waits its turn: one superseded
// before the thread came to it is dropped, since the newer one replaces it whole.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace engine {

class CoalescingWriter {
public:
    /// Writes one text on the writer's thread; false (with error lines added) when it failed.
    using WriteFunction =
        std::function<bool(const std::string& text, std::vector<std::string>& errors)>;

    explicit CoalescingWriter(WriteFunction write);
    /// Writes what is still pending, then stops the thread.
    ~CoalescingWriter();
    CoalescingWriter(const CoalescingWriter&) = delete;
    CoalescingWriter& operator=(const CoalescingWriter&) = delete;

    /// Hands over the newest text and returns at once.
    void Submit(std::string text);
    /// Waits until every text submitted so far is written or superseded by a written one;
    /// false when the last write failed.
    bool Flush();
    /// The error lines of finished writes not taken yet, oldest first.
    std::vector<std::string> TakeErrors();

private:
    void Run();

    const WriteFunction write_;
    std::mutex mutex_;
    std::condition_variable wake_;     // the thread: a new text, or stop
    std::condition_variable written_;  // flushers: a write finished
    std::optional<std::string> pending_;
    std::uint64_t submitted_ = 0;  // texts handed over so far
    std::uint64_t finished_ = 0;   // texts written or superseded so far
    bool lastWriteOk_ = true;
    bool stopping_ = false;
    std::vector<std::string> errors_;
    // Last: it starts after the state it uses and stops before that goes. It starts with the
    // writer, not at the first text, so no frame pays for starting a thread.
    std::thread thread_;
};

}  // namespace engine
