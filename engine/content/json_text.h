#pragma once
// Parsing JSON text from files that anyone may have edited (content, save records). Everything that
// walks a document afterwards (templates, fields, copies, dumps) recurses, so the nesting is limited
// here: 100 000 levels of brackets would otherwise exhaust the stack.
#include <string>
#include <string_view>

#include "engine/content/fields.h"

namespace engine {

// Far more than any authored file needs (an entity tree nests about three levels per generation).
constexpr int kMaxJsonDepth = 128;

// Parses `text` into `out`. On failure returns false with what is wrong in `error`: the parser's
// message, or "/json/path: nested too deeply" for the first container beyond kMaxJsonDepth.
bool ParseJson(std::string_view text, Json& out, std::string* error, bool allowComments = true);

}  // namespace engine
