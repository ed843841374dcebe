#pragma once
// How the analytics stand-ins deliver: their event logs always go to analytics/<sdk>.jsonl in the
// data folder; with a collector address they also POST the events in batches, keeping what is not
// yet delivered across restarts and trying again with a growing pause. Also what the stand-ins
// answer in place of the outside services (the analytics service's dependency check, the
// attribution's conversion data, the tracking request). Authored in settings/analytics.json.
#include <string>

#include "engine/content/record.h"

namespace engine {

class AnalyticsSettings : public Record {
public:
    static constexpr const char* Path = "settings/analytics.json";
    void Reflect(Fields& f) override;

    std::string collectorUrl;      // http(s) address that takes the batches; empty: files only
    int batchSize = 100;           // events per request at most
    float flushSeconds = 10;       // waiting events are sent at least this often
    float retryMinSeconds = 2;     // the first pause after a failed request; it doubles up to
    float retryMaxSeconds = 300;   // this
    float timeoutSeconds = 10;     // of one request
    // "Available" or the reason the analytics service's dependencies are missing.
    std::string dependencyStatus = "Available";
    std::string conversionStatus = "Organic";  // what the attribution reports for this install
    std::string trackingAnswer = "Authorized";  // the player's answer to the tracking request
    float osVersion = 17;  // the version the tracking request checks

    std::string Problems() const;  // "" when the values can be used; also a content error
};

}  // namespace engine
