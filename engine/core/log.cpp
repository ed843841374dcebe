#include "engine/core/log.h"

#include <cstdio>
#include <map>
#include <mutex>

namespace engine::Log {
namespace {
struct State {
    std::mutex mutex;  // worker threads (web requests) may log too
    FILE* file = nullptr;
    bool echo = true;
    int nextToken = 1;
    std::map<int, Listener> listeners;
};
State& S() {
    static State s;
    return s;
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
        if (S().file) {
            std::fprintf(S().file, "%s\n", line.c_str());
            std::fflush(S().file);
        }
        listeners = S().listeners;
    }
    for (auto& [token, l] : listeners) l(level, text);
}
}  // namespace

void Line(std::string_view text) { Write(LogLevel::Plain, text); }
void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Error(std::string_view text) { Write(LogLevel::Error, text); }

void OpenFile(const std::string& path) {
    std::lock_guard lock(S().mutex);
    if (S().file) std::fclose(S().file);
    S().file = std::fopen(path.c_str(), "a");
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
