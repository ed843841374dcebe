#pragma once
// Opens a web page in the desktop's browser through `xdg-open`.
#include <string>

namespace engine::Browser {
// Accepts only addresses passing IsWebUrl. Runs `xdg-open <url>` directly (no shell, the address
// is one argument) in a detached process of its own session, reaped at once so no zombie stays.
// Returns false with an error line when the address is refused or xdg-open cannot be started;
// what the browser does afterwards is not seen.
bool OpenUrl(const std::string& url);
}  // namespace engine::Browser
