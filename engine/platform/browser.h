#pragma once
// Opens a web page, or a page shipped with the game, in the desktop's browser through `xdg-open`.
#include <string>

namespace engine::Browser {
// Accepts only addresses passing IsWebUrl. Runs `xdg-open <url>` directly (no shell, the address
// is one argument) in a detached process of its own session, reaped at once so no zombie stays.
// Returns false with an error line when the address is refused or xdg-open cannot be started;
// what the browser does afterwards is not seen.
bool OpenUrl(const std::string& url);
// Opens a local file (a page shipped with the game) by its file:// address, made from the file's
// real absolute path (FileUrl), never from the text given. Only an existing regular file is
// opened; otherwise false with an error line. Launched as OpenUrl is.
bool OpenFile(const std::string& path);
}  // namespace engine::Browser
