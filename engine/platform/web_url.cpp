/*
 * Checks web addresses and builds file addresses byte by byte, keeping no state.
 */
#include "engine/platform/web_url.h"

#include <cctype>

namespace engine {
namespace {
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}
}  // namespace

bool IsWebUrl(std::string_view url) {
    if (url.size() > kMaxUrlBytes) return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c >= 0x7f) return false;
    std::string_view rest;
    if (StartsWithNoCase(url, "https://")) rest = url.substr(8);
    else if (StartsWithNoCase(url, "http://")) rest = url.substr(7);
    else return false;
    return !rest.empty() && rest.front() != '/' && rest.front() != '?' && rest.front() != '#';
}

std::string FileUrl(std::string_view absolutePath) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : absolutePath) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += hex[c >> 4];
            // High half first, then low: a space is 0x20, so hex[2] and hex[0] give "%20".
            url += hex[c & 15];
        }
    }
    return url;
}
}  // namespace engine
