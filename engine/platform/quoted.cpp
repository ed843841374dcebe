/*
 * Dumps the text as a JSON string; invalid UTF-8 becomes U+FFFD instead of throwing.
 */
#include "engine/platform/quoted.h"

#include <nlohmann/json.hpp>

namespace engine {
std::string Quoted(std::string_view text) {
    return nlohmann::json(std::string(text)).dump(-1, ' ', false,
                                                 nlohmann::json::error_handler_t::replace);
}
}  // namespace engine
