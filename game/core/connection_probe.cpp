#include "game/core/connection_probe.h"

#include <algorithm>
#include <chrono>

#include "engine/content/registry.h"
#include "engine/platform/web_request.h"

namespace game {

ENGINE_REGISTER_RECORD(ConnectionProbeSettings);

void ConnectionProbeSettings::Reflect(engine::Fields& f) { f("_url", _url)("_timeoutSeconds", _timeoutSeconds); }

engine::Routine ProbeConnection(std::string url, float timeoutSeconds, std::function<void(bool)> callback) {
    // Lives in this routine's frame: a stopped routine takes the request, and its answer, with it.
    engine::WebRequest request;
    bool done = false, connected = false;
    auto limit = std::chrono::milliseconds(std::max(1L, long(std::clamp(timeoutSeconds, 0.0f, 3600.0f) * 1000)));
    request.Get(url, limit, [&](const engine::WebResult& r) {
        connected = r.ok;
        done = true;
    });
    while (!done) co_await engine::NextFrame{};
    if (callback) callback(connected);
}

}  // namespace game
