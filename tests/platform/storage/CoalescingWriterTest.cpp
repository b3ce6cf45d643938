// The background writer: texts go out in order, a text superseded while it waited is dropped,
// Flush and the destructor wait for the disk, and a failed write's errors are handed back once.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/storage/CoalescingWriter.h"

namespace storagetest {
namespace {

using engine::CoalescingWriter;

/// A disk whose first write waits until released, so texts can queue up behind it.
class HeldDisk {
public:
    CoalescingWriter::WriteFunction Writer() {
        return [this](const std::string& text, std::vector<std::string>& errors) {
            std::unique_lock lock(mutex_);
            if (!firstStarted_) {
                firstStarted_ = true;
                changed_.notify_all();
                changed_.wait(lock, [&] { return released_; });
            }
            written_.push_back(text);
            if (text.rfind("bad", 0) == 0) {
                errors.push_back("cannot write " + text);
                return false;
            }
            return true;
        };
    }
    void WaitForFirstWrite() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return firstStarted_; });
    }
    /// Releases the first write a little later, from another thread, so a caller is waiting.
    std::thread ReleaseSoon() {
        return std::thread([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            const std::lock_guard lock(mutex_);
            released_ = true;
            changed_.notify_all();
        });
    }
    std::vector<std::string> written() {
        const std::lock_guard lock(mutex_);
        return written_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool firstStarted_ = false;
    bool released_ = false;
    std::vector<std::string> written_;
};

using Texts = std::vector<std::string>;

TEST(CoalescingWriter, WritesInOrderAndDropsOnlyTextsSupersededWhileWaiting) {
    HeldDisk disk;
    CoalescingWriter writer(disk.Writer());
    writer.Submit("a");
    disk.WaitForFirstWrite();
    writer.Submit("b");  // b and c are replaced before the writer is free
    writer.Submit("c");
    writer.Submit("d");
    std::thread release = disk.ReleaseSoon();
    EXPECT_TRUE(writer.Flush());
    EXPECT_EQ(disk.written(), (Texts{"a", "d"})) << "Flush returned before the newest text";
    release.join();
    writer.Submit("e");
    EXPECT_TRUE(writer.Flush());
    EXPECT_EQ(disk.written(), (Texts{"a", "d", "e"}));
    EXPECT_TRUE(writer.TakeErrors().empty());
}

TEST(CoalescingWriter, TheDestructorWritesWhatIsPending) {
    HeldDisk disk;
    std::thread release;
    {
        CoalescingWriter writer(disk.Writer());
        writer.Submit("first");
        disk.WaitForFirstWrite();
        writer.Submit("last");
        release = disk.ReleaseSoon();
    }
    release.join();
    EXPECT_EQ(disk.written(), (Texts{"first", "last"}));
}

TEST(CoalescingWriter, ErrorsOfFailedWritesAreHandedBackOnceInOrder) {
    HeldDisk disk;
    CoalescingWriter writer(disk.Writer());
    EXPECT_TRUE(writer.Flush()) << "nothing to write is no failure";
    writer.Submit("bad-1");
    std::thread release = disk.ReleaseSoon();
    EXPECT_FALSE(writer.Flush());
    release.join();
    writer.Submit("bad-2");
    EXPECT_FALSE(writer.Flush());
    EXPECT_EQ(writer.TakeErrors(), (Texts{"cannot write bad-1", "cannot write bad-2"}));
    EXPECT_TRUE(writer.TakeErrors().empty());
    writer.Submit("good");
    EXPECT_TRUE(writer.Flush()) << "a later write that succeeds clears the failure";
    EXPECT_TRUE(writer.TakeErrors().empty());
}

}  // namespace
}  // namespace storagetest
