#pragma once
// Diagnostics: one line per call, to stderr and to the log file of the data folder.
// Plain lines are written exactly as given; warnings and errors get a "warning: " / "error: " prefix.
#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Plain, Warning, Error };

namespace Log {
void Line(std::string_view text);
void Warning(std::string_view text);
void Error(std::string_view text);

// Opens (appends to) the log file; lines written before this go to stderr only.
void OpenFile(const std::string& path);
void CloseFile();
// Silences stderr echo (tests that provoke many errors); the file and listeners still get them.
void SetEchoToStderr(bool on);

// Observers see every line with its level (tests assert on log output through this).
using Listener = std::function<void(LogLevel, std::string_view)>;
int AddListener(Listener listener);
void RemoveListener(int token);
}  // namespace Log

}  // namespace engine
