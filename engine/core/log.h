#pragma once
// Diagnostics: one line per call, to stderr and to the log file of the data folder.
// Plain lines are written exactly as given; warnings and errors get a "warning: " / "error: " prefix.
// In the file every line also starts with its UTC time ("2026-12-24T21:31:05.123Z ").
#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Plain, Warning, Error };

namespace Log {
void Line(std::string_view text);
void Warning(std::string_view text);
void Error(std::string_view text);

// The file keeps the last few runs: opening it moves the earlier ones up ("game.log" becomes
// "game.log.1" and so on, the oldest beyond kKeptEarlierRuns dropped), and one run writes at most
// kMaxFileBytes, then a last line says so and the rest goes to stderr only.
constexpr int kKeptEarlierRuns = 4;
constexpr long kMaxFileBytes = 4L << 20;

// Starts the log file of this run with `header` as its first line (what ran, when, where). Lines
// written before this go to stderr only. False when the file cannot be opened (a read-only folder).
bool OpenFile(const std::string& path, std::string_view header = "", long maxBytes = kMaxFileBytes);
void CloseFile();
// Silences stderr echo (tests that provoke many errors); the file and listeners still get them.
void SetEchoToStderr(bool on);

// Observers see every line with its level (tests assert on log output through this).
using Listener = std::function<void(LogLevel, std::string_view)>;
int AddListener(Listener listener);
void RemoveListener(int token);
}  // namespace Log

}  // namespace engine
