#pragma once
// Small fixtures shared by the platform tests (and the game's, for the browser): a throw-away
// folder, a log recorder, and a stand-in browser opener.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"

namespace platform_test {

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "snack-platform-XXXXXX").string();
        if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(path_)) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string path_;
};

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Records the lines of one level (errors unless told otherwise) and every warning, and keeps all
// lines off stderr, for the lifetime of the object.
class ErrorLog {
public:
    explicit ErrorLog(engine::LogLevel recorded = engine::LogLevel::Error) {
        engine::Log::SetEchoToStderr(false);
        token_ = engine::Log::AddListener([this, recorded](engine::LogLevel level, std::string_view text) {
            if (level == recorded) lines.emplace_back(text);
            if (level == engine::LogLevel::Warning) warnings.emplace_back(text);
        });
    }
    ~ErrorLog() {
        engine::Log::RemoveListener(token_);
        engine::Log::SetEchoToStderr(true);
    }
    bool Mentions(const std::string& part) const {
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> lines;
    std::vector<std::string> warnings;

private:
    int token_ = 0;
};

// Sets PATH for the object's lifetime.
class ScopedPath {
public:
    explicit ScopedPath(const std::string& value) : old_(getenv("PATH") ? getenv("PATH") : "") {
        setenv("PATH", value.c_str(), 1);
    }
    ~ScopedPath() { setenv("PATH", old_.c_str(), 1); }

private:
    std::string old_;
};

// A stand-in xdg-open that records its arguments, first on the PATH for the object's lifetime.
class RecordingOpener {
public:
    RecordingOpener() : record_(bin_.File("opened")), path_(bin_.Path() + ":/usr/bin:/bin") {
        WriteBytes(bin_.File("xdg-open"), "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"" + record_ + ".part\"\n"
                                          "mv \"" + record_ + ".part\" \"" + record_ + "\"\n");
        std::filesystem::permissions(bin_.File("xdg-open"), std::filesystem::perms::owner_all);
    }
    // "<argument count>|<first argument>" once the opener has run ("" if it never did within 10 s).
    std::string Opened() const {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!std::filesystem::exists(record_) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return ReadBytes(record_);
    }
    bool Ran() const { return std::filesystem::exists(record_); }

private:
    TempDir bin_;
    std::string record_;
    ScopedPath path_;
};

}  // namespace platform_test
