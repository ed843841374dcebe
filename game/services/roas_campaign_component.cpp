/*
 * Forwards each successful ad impression to the analytics service as one event and one log line.
 * Start() connects the two SDKs only if both exist, and the subscription lasts until OnDestroy().
 */
#include "game/services/roas_campaign_component.h"

#include "engine/content/registry.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/services/process_service.h"
#include "engine/services/ad_network.h"
#include "engine/services/services_system.h"

namespace game {

ENGINE_REGISTER_COMPONENT(RoasCampaignComponent);

void RoasCampaignComponent::Awake() {
    if (!KeepForProcess(*this, ClaimInstance(this))) return;
}

void RoasCampaignComponent::Start() {
    if (!HoldsInstance(this)) return;
    engine::AdNetwork* ads = engine::Services::Ads();
    // Looked up here: the impressions arrive on the network's thread.
    engine::AnalyticsServiceSdk* sdk = engine::Services::AnalyticsService();
    if (!ads || !sdk) return;
    // The callback holds the SDK pointer and calls a static method, so it touches no member of the
    // component from the other thread.
    _impressions = ads->onImpressionSuccess.Subscribe([sdk](const engine::AdImpression& i) { Report(sdk, i); });
}

void RoasCampaignComponent::Report(engine::AnalyticsServiceSdk* sdk, const engine::AdImpression& i) {
    const double value = i.revenue;  // 0 when the impression carries none
    sdk->LogEvent("custom_ad_impression", {{"ad_platform", engine::AdNetwork::PlatformName},
                                           {"ad_source", i.adNetwork},
                                           {"ad_unit_name", i.adUnit},
                                           {"ad_format", i.instanceName},
                                           {"currency", "USD"},
                                           {"value", value}});
    // The log rounds the revenue to six decimals, as std::to_string does: 0.0123 appears as
    // 0.012300, while the event above gets the unrounded number.
    engine::Log::Line(std::string("custom_ad_impression: ad_platform ") + engine::AdNetwork::PlatformName +
                      ", ad_source " + i.adNetwork + ", ad_unit_name " + i.adUnit + ", ad_format " + i.instanceName +
                      ", currency USD, value " + std::to_string(value));
}

}  // namespace game
