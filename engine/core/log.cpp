/*
 * Sends each message to stderr, to an optional size-capped file and to registered listeners. The
 * public calls for the three levels go through Write, which prints under the one mutex and calls
 * the listeners after releasing it. Opening a file first shifts those of earlier runs up by one,
 * and reaching the cap closes it.
 */
#include "engine/core/log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>

namespace engine::Log {
namespace {
struct State {
    std::mutex mutex;  // worker threads (web requests) may log too
    FILE* file = nullptr;
    long fileBytes = 0, maxBytes = kMaxFileBytes;
    bool echo = true;
    int nextToken = 1;
    std::map<int, Listener> listeners;
};
// A function-local static is built on first use, so logging already works during static
// initialisation elsewhere.
State& S() {
    static State s;
    return s;
}

// "2026-12-24T21:31:05.123Z "
std::string Stamp() {
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    long millis = long(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[40];
    size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    std::snprintf(text + n, sizeof text - n, ".%03ldZ ", millis);
    return text;
}

// Caller holds the mutex.
void ToFile(State& s, const std::string& line) {
    if (!s.file) return;
    std::string stamped = Stamp() + line + "\n";
    // The size includes the 25-character stamp and the newline, so a 10-character line counts 36
    // bytes. A line that would pass the limit is left out of the file, and the closing notice
    // comes on top of the limit.
    if (s.fileBytes + long(stamped.size()) > s.maxBytes) {
        std::fprintf(s.file, "%slog file full (%ld bytes): the rest of this run goes to stderr only\n",
                     Stamp().c_str(), s.maxBytes);
        std::fclose(s.file);
        s.file = nullptr;
        return;
    }
    std::fputs(stamped.c_str(), s.file);
    std::fflush(s.file);
    s.fileBytes += long(stamped.size());
}

void Write(LogLevel level, std::string_view text) {
    std::string line;
    if (level == LogLevel::Warning) line = "warning: ";
    if (level == LogLevel::Error) line = "error: ";
    line.append(text);
    std::map<int, Listener> listeners;
    {
        std::lock_guard lock(S().mutex);
        if (S().echo) std::fprintf(stderr, "%s\n", line.c_str());
        ToFile(S(), line);
        // The listeners run from a copy, without the lock, so one may log or add and remove
        // listeners without deadlocking. They get the text without its prefix.
        listeners = S().listeners;
    }
    for (auto& [token, l] : listeners) l(level, text);
}

// game.log.3 -> game.log.4, ..., game.log -> game.log.1; the oldest is replaced.
void MoveEarlierRunsUp(const std::string& path) {
    // Counting down frees each target name first; counting up would overwrite the next older run.
    // A missing file just makes its rename fail.
    for (int n = kKeptEarlierRuns; n >= 1; --n) {
        std::string from = n == 1 ? path : path + "." + std::to_string(n - 1);
        std::rename(from.c_str(), (path + "." + std::to_string(n)).c_str());
    }
}
}  // namespace

void Line(std::string_view text) { Write(LogLevel::Plain, text); }
void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Error(std::string_view text) { Write(LogLevel::Error, text); }

bool OpenFile(const std::string& path, std::string_view header, long maxBytes) {
    std::lock_guard lock(S().mutex);
    if (S().file) std::fclose(S().file);
    MoveEarlierRunsUp(path);
    S().file = std::fopen(path.c_str(), "w");
    S().fileBytes = 0;
    S().maxBytes = maxBytes;
    if (S().file && !header.empty()) ToFile(S(), std::string(header));
    return S().file != nullptr;
}

void CloseFile() {
    std::lock_guard lock(S().mutex);
    if (S().file) std::fclose(S().file);
    S().file = nullptr;
}

void SetEchoToStderr(bool on) {
    std::lock_guard lock(S().mutex);
    S().echo = on;
}

int AddListener(Listener listener) {
    std::lock_guard lock(S().mutex);
    int t = S().nextToken++;
    S().listeners[t] = std::move(listener);
    return t;
}

void RemoveListener(int token) {
    std::lock_guard lock(S().mutex);
    S().listeners.erase(token);
}

}  // namespace engine::Log
