#pragma once
// The connection probe: one HTTPS GET of a widely reachable page, answered true when the request
// finished without error. The address and the time limit are authored settings.
#include <functional>
#include <string>

#include "engine/content/record.h"
#include "engine/core/routine.h"

namespace game {

class ConnectionProbeSettings : public engine::Record {
public:
    void Reflect(engine::Fields& f) override;  // "_url", "_timeoutSeconds"
    std::string _url = "https://www.google.com/generate_204";
    float _timeoutSeconds = 5;
};

// Sends the request, waits (frame by frame) for its answer and calls `callback` with it. Stopping
// the routine cancels the request; the callback then never runs.
engine::Routine ProbeConnection(std::string url, float timeoutSeconds, std::function<void(bool)> callback);

}  // namespace game
