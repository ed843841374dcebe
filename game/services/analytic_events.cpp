/*
 * Raises the saved counts of watched adverts and reports milestones to two SDKs. AnalyticEvents is
 * the entry point: it adds to the counter, then calls both senders, which read the new count back
 * from the saves. The shared rule turns a count into an event name or an empty string, and the
 * empty string stops the send after the console echo.
 */
#include "game/services/analytic_events.h"

#include "engine/core/log.h"
#include "engine/services/services_system.h"
#include "game/core/saves/saves.h"

namespace game {

namespace {
// An empty result means no milestone. With a limit of 10, a count of 10 gives "af_ad_reward10",
// while 7 fails the step of five and 15 exceeds the limit.
std::string Milestone(const char* prefix, int value, int max) {
    return MilestoneRule::IsShouldNotify(value, max) ? prefix + std::to_string(value) : std::string();
}

// The console echo every milestone sender writes: the count, and the event when one is sent.
void Echo(const char* sender, const char* what, int value, const std::string& event) {
    // This line is written for every count, the second only at a milestone, so the console shows
    // progress between events too.
    engine::Log::Line(std::string(sender) + ": " + what + " " + std::to_string(value));
    if (!event.empty()) engine::Log::Line(std::string(sender) + ": " + event);
}

void ToAttribution(const char* what, int value, const std::string& event) {
    Echo("AttributionEvents", what, value, event);
    if (event.empty()) return;
    // Without the SDK, the echo above is the only trace of the milestone.
    if (engine::AttributionSdk* sdk = engine::Services::Attribution()) sdk->SendEvent(event, {});
}

void ToAnalyticsService(const char* what, int value, const std::string& event) {
    Echo("AnalyticsServiceEvents", what, value, event);
    if (event.empty()) return;
    if (engine::AnalyticsServiceSdk* sdk = engine::Services::AnalyticsService()) sdk->LogEvent(event);
}
}  // namespace

std::string MilestoneRule::LevelEvent(int level) { return Milestone("af_level_achieved", level, _maxNotifyLevel); }
std::string MilestoneRule::InterstitialEvent(int count) {
    return Milestone("af_ad_interstitial", count, _maxInterstitialCount);
}
std::string MilestoneRule::RewardedEvent(int count) { return Milestone("af_ad_reward", count, _maxRewardedCount); }

void AttributionEvents::NotifyLevelCompleted(int level) { ToAttribution("level", level, LevelEvent(level)); }
void AttributionEvents::InterstitialAdSucceeded() {
    // Only reads the counter. Calling this sender by itself at a milestone would send the same
    // event again.
    const int n = Saves::InterstitialVideoCount().Value();
    ToAttribution("interstitials", n, InterstitialEvent(n));
}
void AttributionEvents::RewardedAdSucceeded() {
    const int n = Saves::RewardVideoCount().Value();
    ToAttribution("rewarded videos", n, RewardedEvent(n));
}

void AnalyticsServiceEvents::NotifyLevelCompleted(int level) { ToAnalyticsService("level", level, LevelEvent(level)); }
void AnalyticsServiceEvents::InterstitialAdSucceeded() {
    const int n = Saves::InterstitialVideoCount().Value();
    ToAnalyticsService("interstitials", n, InterstitialEvent(n));
}
void AnalyticsServiceEvents::RewardedAdSucceeded() {
    const int n = Saves::RewardVideoCount().Value();
    ToAnalyticsService("rewarded videos", n, RewardedEvent(n));
}

void AnalyticEvents::RewardedAdSucceeded() {
    // The count must rise before the senders read it: the fifth video takes it from 4 to 5 and
    // both send "af_ad_reward5". In the other order they would see 4 and send nothing.
    Saves::RewardVideoCount().Add(1);
    AttributionEvents::RewardedAdSucceeded();
    AnalyticsServiceEvents::RewardedAdSucceeded();
}

void AnalyticEvents::InterstitialAdSucceeded() {
    Saves::InterstitialVideoCount().Add(1);
    AttributionEvents::InterstitialAdSucceeded();
    AnalyticsServiceEvents::InterstitialAdSucceeded();
}

void AnalyticEvents::NotifyLevelCompleted(int level) {
    // The level comes from the caller and no counter is raised here, so a repeated call with the
    // same level repeats its event.
    AttributionEvents::NotifyLevelCompleted(level);
    AnalyticsServiceEvents::NotifyLevelCompleted(level);
}

}  // namespace game
