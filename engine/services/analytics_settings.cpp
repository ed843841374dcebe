/*
 * Binds the analytics settings to their keys and, after a read, reports whatever Problems finds to
 * the content context as one error.
 */
#include "engine/services/analytics_settings.h"

#include <cmath>

#include "engine/content/fields.h"
#include "engine/content/registry.h"
#include "engine/platform/web_url.h"

namespace engine {

ENGINE_REGISTER_RECORD(AnalyticsSettings);

void AnalyticsSettings::Reflect(Fields& f) {
    f("collectorUrl", collectorUrl)("batchSize", batchSize)("flushSeconds", flushSeconds);
    f("retryMinSeconds", retryMinSeconds)("retryMaxSeconds", retryMaxSeconds)("timeoutSeconds", timeoutSeconds);
    f("dependencyStatus", dependencyStatus)("conversionStatus", conversionStatus)("trackingAnswer", trackingAnswer);
    f("osVersion", osVersion);
    // Skipped when writing, and when the read has already failed, so one bad field does not bring
    // a second error.
    if (f.Reading() && f.Context() && !f.Context()->Failed())
        if (std::string problems = Problems(); !problems.empty()) f.Context()->Error(problems);
}

std::string AnalyticsSettings::Problems() const {
    std::string out;
    auto check = [&](bool bad, const std::string& what) {
        if (bad) out += (out.empty() ? "" : "; ") + what;
    };
    // The finite test matters for infinity, which would pass as more than 0.
    auto positive = [](float v) { return std::isfinite(v) && v > 0; };
    check(!collectorUrl.empty() && !IsWebUrl(collectorUrl), "collectorUrl must be an http(s) address or empty");
    check(batchSize < 1 || batchSize > 10000, "batchSize must be from 1 to 10000");
    check(!positive(flushSeconds), "flushSeconds must be more than 0");
    // Equal pauses are allowed: 2 and 2 pass, 5 and 2 do not.
    check(!positive(retryMinSeconds) || !positive(retryMaxSeconds) || retryMaxSeconds < retryMinSeconds,
          "retryMinSeconds and retryMaxSeconds must be more than 0, the first not above the second");
    check(!positive(timeoutSeconds), "timeoutSeconds must be more than 0");
    // "NotDetermined" is a TrackingStatus too, but as an answer it would leave the question open
    // and Request would ask each time.
    check(trackingAnswer != "Authorized" && trackingAnswer != "Denied" && trackingAnswer != "Restricted",
          "trackingAnswer must be \"Authorized\", \"Denied\" or \"Restricted\"");
    return out;
}

}  // namespace engine
