#pragma once
// The game's service components in a test world, set up as the start-up scene authors them, with
// an ad network quick enough for a test:
//
//   test::QuickAds quick({.latency = 0.1f, .countdown = 1});   // before the world makes its network
//   test::GameTestWorld world;
//   auto& ads = test::PlaceAds(*world, {{"_interstitialTimer", 30}});
//   auto* analytics = test::PlaceAnalytics(*world);
//   world.Seconds(1);                        // consent given: started, a video loaded
//   ads.ShowRewardedVideo([&] { paid = true; }, "gift_box");
//   test::WatchAdvert(world);                // to the end of its countdown, then closed
//
// Header only, for game tests.
#include <gtest/gtest.h>

#include "engine/content/fields.h"
#include "engine/core/world.h"
#include "engine/services/services_system.h"
#include "game/core/saves/saves.h"
#include "game/services/ad_mediation_adapter.h"
#include "game/services/events_analytics.h"
#include "support/test_world.h"

namespace test {

// Sets a component's fields from `fields` as a scene file would.
template <class C>
void SetFields(C& component, const engine::Json& fields) {
    engine::ReadContext ctx("test");
    ctx.onRef = [](engine::RefRequest) {};
    engine::Fields f(ctx, fields);
    component.Reflect(f);
    EXPECT_FALSE(ctx.Failed()) << ctx.ErrorText();
}

// The ad network's loads and the remote configuration's source for the worlds made while it
// lives (the --ads and --remote-config of a run).
struct QuickAds {
    struct Options {
        float fill = 1, latency = 0.1f, countdown = 1;
        bool fail = false;
        std::string remoteConfig;  // a JSON file; "" keeps the one in settings
    };
    explicit QuickAds(Options o) {
        engine::ServiceCommandLine c = engine::ServicesSystem::CommandLine();
        previous = c;
        c.ads.fillRate = o.fill;
        c.ads.latencySeconds = o.latency;
        c.ads.countdownSeconds = o.countdown;
        c.ads.failLoads = o.fail;
        c.remoteConfig = o.remoteConfig;
        engine::ServicesSystem::SetCommandLine(c);
    }
    ~QuickAds() { engine::ServicesSystem::SetCommandLine(previous); }
    engine::ServiceCommandLine previous;
};

// The ad component of the start-up scene: started on its first frame, waiting for the consent.
inline game::AdMediationAdapter& PlaceAds(engine::World& world, const engine::Json& fields = engine::Json::object()) {
    engine::Json all = {{"_mediationAppKeyAndroid", "test-key"}, {"_autoInitialize", true}};
    all.update(fields);
    auto* ads = world.CreateEntity("Advertising")->AddComponent<game::AdMediationAdapter>();
    SetFields(*ads, all);
    return *ads;
}

inline game::EventsAnalytics* PlaceAnalytics(engine::World& world) {
    return world.CreateEntity("EventsAnalytics")->AddComponent<game::EventsAnalytics>();
}

// Lets the advert on screen run to the end of its countdown (a rewarded video earns its reward),
// closes it and steps until the adapter has handled what the network reported. False when no
// advert came on screen within `waitSeconds`.
template <class W>
bool WatchAdvert(W& world, float waitSeconds = 2) {
    engine::AdNetwork* ads = engine::Services::Ads();
    if (!ads) return false;
    for (float t = 0; !ads->CurrentScreen() && t < waitSeconds; t += 1.0f / 60) world.Frames(1);
    if (!ads->CurrentScreen()) return false;
    while (ads->CurrentScreen() && ads->CurrentScreen()->SecondsLeft() > 0) world.Frames(1);
    world.Frames(1);
    if (!ads->CloseScreen()) return false;
    world.Frames(12);  // the network's callbacks, one queued value a frame
    return true;
}

}  // namespace test
