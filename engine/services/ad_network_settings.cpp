/*
 * Binds the ad network's settings to named content fields, judges their values, and turns a
 * command line text into overrides. Reflect moves the fields either way and, on a read, passes
 * whatever Problems finds to the context as one error. ParseAdOverrides fills an AdOverrides, and
 * ApplyTo lays the values that were given over a settings object. ApplyTo does not run Problems
 * again, so the parser enforces ranges of its own.
 */
#include "engine/services/ad_network_settings.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "engine/content/fields.h"
#include "engine/content/registry.h"
#include "engine/content/template.h"

namespace engine {

ENGINE_REGISTER_RECORD(AdNetworkSettings);

void AdNetworkSettings::Reflect(Fields& f) {
    f("fillRate", fillRate)("latencySeconds", latencySeconds)("failLoads", failLoads)("retrySeconds", retrySeconds);
    f("interstitialSeconds", interstitialSeconds)("rewardedSeconds", rewardedSeconds)("rewardAfterClose",
                                                                                       rewardAfterClose);
    f("bannerRefreshSeconds", bannerRefreshSeconds)("revenueInterstitial", revenueInterstitial)(
        "revenueRewarded", revenueRewarded)("revenueBanner", revenueBanner)("revenueSpread", revenueSpread);
    f("demandSources", demandSources)("overlay", overlay)("houseAdverts", houseAdverts)("bannerFrame", bannerFrame)(
        "houseBanners", houseBanners)("seed", seed);
    // Ranges are judged only on a read whose context has not failed yet, so an earlier error is
    // not followed by a second message about values that may be incomplete.
    if (f.Reading() && f.Context() && !f.Context()->Failed())
        if (std::string problems = Problems(); !problems.empty()) f.Context()->Error(problems);
}

std::string AdNetworkSettings::Problems() const {
    std::ostringstream out;
    // A position above 0 means a problem is already written, so the separator goes only between
    // entries: fillRate 2 with retrySeconds 0 gives "fillRate must be from 0 to 1; retrySeconds
    // must be more than 0".
    auto check = [&](bool bad, const char* what) {
        if (!bad) return;
        if (out.tellp() > 0) out << "; ";
        out << what;
    };
    auto finite = [](double v) { return std::isfinite(v); };
    // The checks negate the valid range instead of testing for bad values: NaN compares false with
    // everything, so "fillRate < 0 || fillRate > 1" would let it through. Where there is no upper
    // bound, finite also keeps infinity out.
    check(!(fillRate >= 0 && fillRate <= 1), "fillRate must be from 0 to 1");
    check(!(latencySeconds >= 0 && finite(latencySeconds)), "latencySeconds must be 0 or more");
    check(!(retrySeconds > 0 && finite(retrySeconds)), "retrySeconds must be more than 0");
    check(!(interstitialSeconds >= 0 && finite(interstitialSeconds)), "interstitialSeconds must be 0 or more");
    check(!(rewardedSeconds >= 0 && finite(rewardedSeconds)), "rewardedSeconds must be 0 or more");
    check(!(bannerRefreshSeconds > 0 && finite(bannerRefreshSeconds)), "bannerRefreshSeconds must be more than 0");
    check(!(revenueInterstitial >= 0 && revenueRewarded >= 0 && revenueBanner >= 0 && finite(revenueInterstitial) &&
            finite(revenueRewarded) && finite(revenueBanner)),
          "revenues must be 0 or more");
    check(!(revenueSpread >= 0 && revenueSpread <= 1), "revenueSpread must be from 0 to 1");
    check(demandSources.empty(), "demandSources needs at least one name");
    return out.str();
}

void AdOverrides::ApplyTo(AdNetworkSettings& s) const {
    if (fillRate) s.fillRate = *fillRate;
    if (latencySeconds) s.latencySeconds = *latencySeconds;
    if (failLoads) s.failLoads = *failLoads;
    if (countdownSeconds) s.interstitialSeconds = s.rewardedSeconds = *countdownSeconds;
}

bool ParseAdOverrides(const std::string& text, AdOverrides& out, std::string* error) {
    // Values collect here and reach `out` only at the end, so a malformed text leaves `out` as it
    // was, while a good one replaces it whole, dropping overrides it held before. A name given
    // twice keeps its last value. `error` must not be null, since fail writes through it.
    AdOverrides parsed;
    auto fail = [&](const std::string& why) {
        *error = why + " (expected e.g. fill=0.8,latency=0.3,fail=0)";
        return false;
    };
    if (text.empty()) return fail("no settings given");
    std::istringstream in(text);
    for (std::string item; std::getline(in, item, ',');) {
        auto eq = item.find('=');
        if (eq == std::string::npos) return fail("\"" + item + "\" is not name=value");
        std::string name = item.substr(0, eq), value = item.substr(eq + 1);
        // strtod sets errno on a range error but does not clear it, so an old value would reject a
        // good number. "0.3s" is caught by *end, which stops at the "s"; an empty value leaves
        // *end at the terminator and needs its own test; "inf" and "nan" parse and are caught by
        // isfinite.
        errno = 0;
        char* end = nullptr;
        double v = std::strtod(value.c_str(), &end);
        if (value.empty() || errno || *end || !std::isfinite(v)) return fail("\"" + value + "\" is not a number");
        if (name == "fill") {
            if (v < 0 || v > 1) return fail("fill takes 0 to 1");
            parsed.fillRate = float(v);
        } else if (name == "latency") {
            if (v < 0 || v > 3600) return fail("latency takes seconds from 0 to 3600");
            parsed.latencySeconds = float(v);
        } else if (name == "fail") {
            if (v != 0 && v != 1) return fail("fail takes 0 or 1");
            parsed.failLoads = v == 1;
        } else if (name == "countdown") {
            if (v < 0 || v > 3600) return fail("countdown takes seconds from 0 to 3600");
            parsed.countdownSeconds = float(v);
        } else {
            return fail("unknown setting \"" + name + "\"");
        }
    }
    // getline yields no last item for "fill=1,", so the loop cannot see the trailing comma. An
    // empty item in the middle fails above, having no "=".
    if (text.back() == ',') return fail("empty setting after the last comma");
    out = parsed;
    return true;
}

}  // namespace engine
