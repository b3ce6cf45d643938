#include "CoalescingWriter.h"

#include <pthread.h>
#include <sched.h>

#include <iterator>
#include <utility>

namespace engine {

CoalescingWriter::CoalescingWriter(WriteFunction write)
    : write_(std::move(write)), thread_(&CoalescingWriter::Run, this) {}

CoalescingWriter::~CoalescingWriter() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void CoalescingWriter::Submit(std::string text) {
    std::optional<std::string> superseded;
    {
        const std::lock_guard lock(mutex_);
        superseded = std::exchange(pending_, std::move(text));
        ++submitted_;
    }
    wake_.notify_one();
}  // a superseded text is freed here, outside the lock

bool CoalescingWriter::Flush() {
    std::unique_lock lock(mutex_);
    const std::uint64_t target = submitted_;
    written_.wait(lock, [&] { return finished_ >= target; });
    return lastWriteOk_;
}

std::vector<std::string> CoalescingWriter::TakeErrors() {
    const std::lock_guard lock(mutex_);
    return std::exchange(errors_, {});
}

void CoalescingWriter::Run() {
#ifdef __linux__
    // A batch thread never preempts a running one when it wakes: handing a text over does not
    // give the writer the game thread's processor in the middle of a frame. It keeps its fair
    // share of time otherwise, so a Flush never waits long for it.
    const sched_param normal{};
    pthread_setschedparam(pthread_self(), SCHED_BATCH, &normal);
#endif
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return pending_.has_value() || stopping_; });
        if (!pending_)
            return;  // stopping with nothing left to write
        const std::string text = std::move(*pending_);
        pending_.reset();
        const std::uint64_t covers = submitted_;  // every text up to this one is in it
        lock.unlock();
        std::vector<std::string> errors;
        const bool ok = write_(text, errors);
        lock.lock();
        finished_ = covers;
        lastWriteOk_ = ok;
        errors_.insert(errors_.end(), std::make_move_iterator(errors.begin()),
                       std::make_move_iterator(errors.end()));
        written_.notify_all();
    }
}

}  // namespace engine
