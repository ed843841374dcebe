#pragma once
// Milestones: the watched-advert counters and the events the attribution and analytics-service
// SDKs get at every fifth level, interstitial and rewarded video, up to a limit each.
#include <string>

namespace game {

// Counts watched adverts and forwards ad and level milestones to both milestone senders.
class AnalyticEvents {
public:
    // Adds 1 to Saves.RewardVideoCount, then the rewarded milestones.
    static void RewardedAdSucceeded();
    // Adds 1 to Saves.InterstitialVideoCount, then the interstitial milestones.
    static void InterstitialAdSucceeded();
    // The level milestones for the new completed-level count (the win flows call it right after
    // they raise it, when the analytics sender exists).
    static void NotifyLevelCompleted(int level);
};

// The milestone rule shared by both senders: every fifth value, up to `max`.
struct MilestoneRule {
    static constexpr int _maxNotifyLevel = 20;
    static constexpr int _maxInterstitialCount = 15;
    static constexpr int _maxRewardedCount = 10;
    static bool IsShouldNotify(int value, int max) { return value % 5 == 0 && value <= max; }
    // "af_level_achieved5" at level 5, "" when `level` is no milestone.
    static std::string LevelEvent(int level);
    static std::string InterstitialEvent(int count);
    static std::string RewardedEvent(int count);
};

// The attribution SDK's milestones (events with an empty parameter map).
class AttributionEvents : public MilestoneRule {
public:
    static void NotifyLevelCompleted(int level);
    static void InterstitialAdSucceeded();  // reads Saves.InterstitialVideoCount
    static void RewardedAdSucceeded();      // reads Saves.RewardVideoCount
};

// The analytics-service SDK's milestones (events without parameters).
class AnalyticsServiceEvents : public MilestoneRule {
public:
    static void NotifyLevelCompleted(int level);
    static void InterstitialAdSucceeded();
    static void RewardedAdSucceeded();
};

}  // namespace game
