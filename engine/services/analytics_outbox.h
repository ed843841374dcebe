#pragma once
// Delivers one SDK's log to a collector over HTTP: POSTs of at most batchSize lines,
//   {"sdk": "<sdk>", "install": "<installation id>", "events": [<line>, ...]}
// taken from where the last delivery ended. That place is kept in analytics/<sdk>.outbox.json, so
// what was not delivered goes after a restart; a failed request waits retryMinSeconds, doubling
// each time up to retryMaxSeconds. Delivery is at least once: a request whose answer is lost is
// sent again, and the collector recognises the repeat by "session" and "seq". Main thread only.
#include <chrono>
#include <cstdint>
#include <string>

#include "engine/platform/web_request.h"
#include "engine/services/analytics_settings.h"

namespace engine {

class AnalyticsLog;
class AnalyticsInstall;

class AnalyticsOutbox {
public:
    AnalyticsOutbox(const AnalyticsLog& log, const AnalyticsInstall& install, const AnalyticsSettings& settings);
    // Called every frame: sends what waits when it is time to.
    void Tick();
    // The next Tick sends what waits (unless a pause after a failure runs).
    void FlushSoon() { flushSoon_ = true; }
    // Bytes of the log delivered so far; true while a request runs.
    std::uint64_t Delivered() const { return delivered_; }
    bool Sending() const { return request_.Pending(); }
    // Seconds of the current pause after failures (0 when the last request went through).
    double RetryPause() const { return retry_; }

private:
    using Clock = std::chrono::steady_clock;
    bool NextBatch(std::string& body, std::uint64_t& end);
    void SaveState();
    void Done(const WebResult& result, std::uint64_t end);

    const AnalyticsLog& log_;
    const AnalyticsInstall& install_;
    const AnalyticsSettings settings_;
    const std::string statePath_;
    std::uint64_t delivered_ = 0;
    bool flushSoon_ = false;
    double retry_ = 0;
    Clock::time_point nextAttempt_{}, nextCheck_{};
    bool warned_ = false;
    WebRequest request_;
};

}  // namespace engine
