// FileBytes: a file read whole, whatever its size or kind.
#include <gtest/gtest.h>

#include <sys/stat.h>  // mkfifo
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "TestWorld.h"
#include "platform/assets/FileBytes.h"

namespace assettest {
namespace {

namespace fs = std::filesystem;

// Writes files of pseudo-random bytes into the test's data folder, reads them back through
// FileBytes::Read and compares size and content. The same call is tried on a missing path, a
// folder and a named pipe, and Release must move the buffer out of the result. A read that fails
// gives a result that tests false, so it is asserted on before anything inside is used.
class FileBytesTest : public TestWorld {
protected:
    std::string Bytes(std::size_t size) const {
        // Seeding with the size makes the content repeatable: the same size gives the same bytes
        // on every run.
        std::mt19937 random(static_cast<unsigned>(size));
        std::string bytes(size, '\0');
        for (char& c : bytes)
            c = static_cast<char>(random());  // NUL bytes and high bytes among them
        return bytes;
    }
    fs::path WriteFile(const std::string& name, const std::string& bytes) const {
        const fs::path path = dataDir() / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
};

TEST_F(FileBytesTest, FilesComeWholeAndAsTheyAre) {
    for (const std::size_t size :
         {std::size_t{0}, std::size_t{1}, std::size_t{4096}, std::size_t{300'001}}) {
        const std::string bytes = Bytes(size);
        const auto read =
            engine::FileBytes::Read(WriteFile("f" + std::to_string(size), bytes).string());
        ASSERT_TRUE(read) << size;
        EXPECT_EQ(read->size(), size);
        EXPECT_EQ(read->text(), bytes) << size;
    }
}

TEST_F(FileBytesTest, MissingFilesAndFoldersCannotBeRead) {
    EXPECT_FALSE(engine::FileBytes::Read((dataDir() / "absent").string()));
    EXPECT_FALSE(engine::FileBytes::Read(dataDir().string()));
}

TEST_F(FileBytesTest, APipeIsReadToItsEndThroughGrowingBuffers) {
    const fs::path pipe = dataDir() / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string bytes = Bytes(200'000);  // beyond the first buffer and its first doubling
    // Opening a FIFO for writing blocks until a reader opens it too, so the writer needs its own
    // thread; on this one the test would hang.
    std::thread writer([&] { std::ofstream(pipe, std::ios::binary) << bytes; });
    const auto read = engine::FileBytes::Read(pipe.string());
    // Joined before the assertion: ASSERT_TRUE returns on failure, and destroying a thread still
    // joinable would terminate the program.
    writer.join();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->text(), bytes);
}

TEST_F(FileBytesTest, ReleasingHandsTheBufferOver) {
    auto read = engine::FileBytes::Read(WriteFile("r", "abc").string());
    ASSERT_TRUE(read);
    const std::unique_ptr<std::uint8_t[]> buffer = read->Release();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.get()), 3), "abc");
    EXPECT_EQ(read->size(), 0u);
}

}  // namespace
}  // namespace assettest
