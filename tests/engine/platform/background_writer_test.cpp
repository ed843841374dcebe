#include "engine/platform/background_writer.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform_test_support.h"

namespace {
using engine::BackgroundWriter;
using platform_test::ErrorLog;
using platform_test::ReadBytes;
using platform_test::TempDir;

BackgroundWriter& Writer() { return BackgroundWriter::Instance(); }

// While a large file keeps the writer busy, a hundred versions of a small one queue up: they cost
// one or two writes, and the last version is the one on disk.
TEST(BackgroundWriterTest, ABurstOfVersionsCostsOneWriteAndTheLastOneLands) {
    TempDir dir;
    const std::string big = dir.File("big.dat"), small = dir.File("small.json");
    std::uint64_t before = Writer().Writes();
    Writer().Submit(big, std::string(8 << 20, 'b'), "big");
    for (int v = 0; v < 100; ++v) Writer().Submit(small, "version " + std::to_string(v), "small");
    ASSERT_TRUE(Writer().Wait(small));
    ASSERT_TRUE(Writer().Wait(big));
    EXPECT_EQ(ReadBytes(small), "version 99");
    EXPECT_EQ(ReadBytes(big).size(), std::size_t(8 << 20));
    EXPECT_LE(Writer().Writes() - before, 3u);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"big.dat", "small.json"}));  // no temp file left
    EXPECT_TRUE(Writer().Wait(dir.File("never-submitted")));
}

// A write that fails is logged once, keeps its content, and lands once the folder is there.
TEST(BackgroundWriterTest, AFailedWriteIsLoggedKeptAndRetried) {
    TempDir dir;
    const std::string file = dir.File("later/state.json");
    ErrorLog log;
    Writer().Submit(file, "kept", "state: could not save");
    std::string error;
    EXPECT_FALSE(Writer().Wait(file, &error));
    EXPECT_FALSE(error.empty());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].rfind("state: could not save: ", 0), 0u) << log.lines[0];
    EXPECT_FALSE(Writer().Wait(file)) << "still failed: nothing tried it again";

    std::filesystem::create_directory(dir.File("later"));
    EXPECT_TRUE(Writer().Flush());
    EXPECT_EQ(ReadBytes(file), "kept");
    EXPECT_FALSE(Writer().Retry(file)) << "nothing failed any more";
    EXPECT_EQ(log.lines.size(), 1u);
}

// A fork right after the parent queued writes: they are on disk before the child exists, the
// child's own writes land through a writer of its own, and the parent's writer goes on afterwards.
TEST(BackgroundWriterTest, AForkedChildWritesWithItsOwnWriter) {
    TempDir dir;
    const std::string parentFile = dir.File("parent.dat"), childFile = dir.File("child.json");
    Writer().Submit(parentFile, std::string(4 << 20, 'p'), "parent");
    Writer().Submit(dir.File("queued.json"), "parent's", "parent");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Writer().Submit(childFile, "child's", "child");
        bool ok = Writer().Wait(childFile) && Writer().Flush() && ReadBytes(childFile) == "child's";
        _exit(ok ? 0 : 1);
    }
    EXPECT_EQ(ReadBytes(parentFile).size(), std::size_t(4 << 20));
    EXPECT_EQ(ReadBytes(dir.File("queued.json")), "parent's");
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    Writer().Submit(dir.File("queued.json"), "after the fork", "parent");
    ASSERT_TRUE(Writer().Wait(dir.File("queued.json")));
    EXPECT_EQ(ReadBytes(dir.File("queued.json")), "after the fork");
}

}  // namespace
