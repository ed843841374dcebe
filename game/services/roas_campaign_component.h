#pragma once
// Impression revenue: every advert the ad network shows (and every banner it loads) is reported to
// the analytics service with its network, unit, format and revenue in US dollars.
#include "engine/core/component.h"
#include "engine/core/scene_singleton.h"
#include "engine/services/callback_list.h"

namespace engine {
struct AdImpression;
class AnalyticsServiceSdk;
}  // namespace engine

namespace game {

class RoasCampaignComponent : public engine::Component, public engine::SceneSingleton<RoasCampaignComponent> {
public:
    // Sends "custom_ad_impression" and logs it; called on the ad network's thread.
    static void Report(engine::AnalyticsServiceSdk* sdk, const engine::AdImpression& impression);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override { _impressions.Reset(); }

private:
    engine::CallbackSubscription _impressions;
};

}  // namespace game
