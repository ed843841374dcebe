#pragma once
// The one rule for addresses handed to the network or the browser (they come from content and
// remote answers): http:// or https:// (scheme in any case), a host, at most kMaxUrlBytes, printable
// ASCII only — no spaces or control characters; anything else must arrive percent-encoded.
#include <cstddef>
#include <string_view>

namespace engine {
constexpr size_t kMaxUrlBytes = 8192;
bool IsWebUrl(std::string_view url);
}  // namespace engine
