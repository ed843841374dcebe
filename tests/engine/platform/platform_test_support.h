/*
 * Gives each test its own folder on disk and a view of what the engine logged. TempDir creates a
 * uniquely named folder and removes it with everything inside at the end of its scope. ErrorLog
 * listens to the engine's log from construction to destruction, so it has to be created before the
 * call whose messages are checked.
 */
#pragma once
// Small fixtures shared by the platform tests: a throw-away folder and a log recorder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/log.h"

namespace platform_test {

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "snack-platform-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so pattern holds the real folder name
        // afterwards.
        if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        // The overload with an error code does not throw on a failed removal, which matters in a
        // destructor.
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(path_)) names.push_back(e.path().filename());
        // Directory order is unspecified, so the names are sorted to make comparisons with a fixed
        // list stable.
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string path_;
};

// A file that cannot be opened reads as an empty string, just like an empty file.
inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    // The temporary stream is closed at the end of the statement, so the bytes can be read back at
    // once.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Records the lines of one level (errors unless told otherwise) and every warning, and keeps all
// lines off stderr, for the lifetime of the object.
class ErrorLog {
public:
    explicit ErrorLog(engine::LogLevel recorded = engine::LogLevel::Error) {
        engine::Log::SetEchoToStderr(false);
        // The listener holds a pointer to this object, so it must be removed in the destructor and
        // the object must stay where it was built.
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

}  // namespace platform_test
