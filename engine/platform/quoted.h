#pragma once
// Outside text (keys, record names, addresses) shown in log lines: quoted and escaped as a JSON
// string, so control characters, NUL and broken UTF-8 cannot garble the log.
#include <string>
#include <string_view>

namespace engine {
std::string Quoted(std::string_view text);
}  // namespace engine
