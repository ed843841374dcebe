#pragma once
// The one rule for addresses handed to the network or the browser (they come from content and
// remote answers): http:// or https:// (scheme in any case), a host, at most kMaxUrlBytes, printable
// ASCII only — no spaces or control characters; anything else must arrive percent-encoded.
// Local files (pages shipped with the game) get their address from FileUrl, never from text.
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {
constexpr size_t kMaxUrlBytes = 8192;
bool IsWebUrl(std::string_view url);
// "file://" + an absolute path with every byte other than letters, digits, "-._~" and "/"
// percent-encoded ("/opt/Snack Sprint/a.html" -> "file:///opt/Snack%20Sprint/a.html").
std::string FileUrl(std::string_view absolutePath);
}  // namespace engine
