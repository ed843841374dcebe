/*
 * Exercises the log's file output on a real temporary folder: open a file with a run header, write
 * lines, then read the files back from disk. The open file, the echo switch and the listeners
 * belong to no object, so they outlast a test; the fixture restores file and echo, and the test
 * that adds a listener removes it.
 */
#include "engine/core/log.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace Log = engine::Log;

std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class LogFileTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "snack-log-XXXXXX").string();
        // mkdtemp overwrites the six X characters in place, so it needs the string's own writable
        // buffer; afterwards pattern holds the real folder name.
        ASSERT_TRUE(mkdtemp(pattern.data()));
        dir_ = pattern;
        file_ = dir_ + "/game.log";
        Log::SetEchoToStderr(false);
    }
    void TearDown() override {
        // The file is closed before its folder is deleted, so the next test does not start with a
        // log still open on a removed path.
        Log::CloseFile();
        Log::SetEchoToStderr(true);
        std::filesystem::remove_all(dir_);
    }
    std::string dir_, file_;
};

TEST_F(LogFileTest, EveryLineIsStampedAfterTheRunHeader) {
    ASSERT_TRUE(Log::OpenFile(file_, "run 1: snack-sprint --headless"));
    Log::Line("Start");
    Log::Warning("careful");
    Log::Error("broken");
    Log::CloseFile();
    std::vector<std::string> lines = Lines(file_);
    ASSERT_EQ(lines.size(), 4u);
    // Group 1 is the text after the UTC stamp; regex_match must cover the whole line, so a missing
    // stamp fails.
    const std::regex stamp(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z (.*)$)");
    const std::vector<std::string> texts = {"run 1: snack-sprint --headless", "Start", "warning: careful",
                                            "error: broken"};
    for (size_t i = 0; i < lines.size(); ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[i], m, stamp)) << lines[i];
        EXPECT_EQ(m[1], texts[i]);
    }
}

TEST_F(LogFileTest, EachStartKeepsTheLastFewRuns) {
    // Three runs more than the earlier ones kept, so rotation has to drop some: N + 1 files remain
    // and runs 1 and 2 are gone.
    const int runs = Log::kKeptEarlierRuns + 3;
    for (int run = 1; run <= runs; ++run) {
        // There is no CloseFile between runs, so opening must also end the run before it.
        ASSERT_TRUE(Log::OpenFile(file_, "run " + std::to_string(run)));
        Log::Line("line of run " + std::to_string(run));
    }
    Log::CloseFile();
    // game.log is the last run, game.log.N the run N starts before it; nothing older is kept.
    for (int back = 0; back <= Log::kKeptEarlierRuns; ++back) {
        std::string path = back == 0 ? file_ : file_ + "." + std::to_string(back);
        std::vector<std::string> lines = Lines(path);
        ASSERT_EQ(lines.size(), 2u) << path;
        EXPECT_NE(lines[0].find("run " + std::to_string(runs - back)), std::string::npos) << lines[0];
    }
    EXPECT_FALSE(std::filesystem::exists(file_ + "." + std::to_string(Log::kKeptEarlierRuns + 1)));
}

TEST_F(LogFileTest, ARunStopsWritingAtTheSizeCapAndSaysSo) {
    const long cap = 4096;
    ASSERT_TRUE(Log::OpenFile(file_, "capped run", cap));
    int seen = 0;
    int token = Log::AddListener([&](engine::LogLevel, std::string_view) { ++seen; });
    // A line takes at least 47 bytes with stamp and newline, so 1000 of them would need over
    // 47000, far beyond the cap of 4096.
    for (int i = 0; i < 1000; ++i) Log::Line("a line that repeats " + std::to_string(i));
    // The listener captures the local counter by reference and must go before that counter does.
    Log::RemoveListener(token);
    EXPECT_EQ(seen, 1000) << "listeners still get every line";
    // The slack of 200 bytes leaves room for the closing notice. The log is still open here, so
    // the lines must already have reached the disk.
    EXPECT_LE(long(std::filesystem::file_size(file_)), cap + 200);
    std::vector<std::string> lines = Lines(file_);
    ASSERT_GT(lines.size(), 10u);
    EXPECT_NE(lines.back().find("log file full"), std::string::npos) << lines.back();
}

TEST_F(LogFileTest, AFileThatCannotBeOpenedLeavesStderrOnly) {
    EXPECT_FALSE(Log::OpenFile(dir_ + "/no/such/folder/game.log", "header"));
    Log::Line("still fine");
}

}  // namespace
