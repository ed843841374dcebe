/*
 * Drives the ad network from a scene component. Start gives consent before Init and then asks for
 * the first loads, which wait until the network has started. Update polls each frame instead of
 * subscribing, so no callback from the worker thread has to be handed over.
 */
#include "engine/services/ad_showcase.h"

#include "engine/content/registry.h"
#include "engine/services/services_system.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(AdShowcase);

void AdShowcase::Reflect(Fields& f) {
    f("unit", unit)("placement", placement)("repeat", repeat)("banner", banner)("bannerPosition", bannerPosition);
}

void AdShowcase::Start() {
    AdNetwork* ads = Services::Ads();
    if (!ads) return;
    ads->SetConsent(true);
    ads->Init("showcase", {AdUnit::RewardedVideo, AdUnit::Interstitial, AdUnit::Banner});
    if (unit == AdUnit::Interstitial) ads->LoadInterstitial();
    if (banner) ads->LoadBanner(bannerPosition);
}

void AdShowcase::Update() {
    AdNetwork* ads = Services::Ads();
    // While an advert is on screen nothing is shown or loaded; without `repeat`, the first show
    // also ends the polling.
    if (!ads || ads->CurrentScreen() || (shown_ && !repeat)) return;
    if (unit == AdUnit::RewardedVideo && ads->IsRewardedVideoAvailable()) {
        ads->ShowRewardedVideo(placement);
        shown_ = true;
    } else if (unit == AdUnit::Interstitial) {
        if (ads->IsInterstitialReady()) {
            ads->ShowInterstitial(placement);
            shown_ = true;
        } else {
            ads->LoadInterstitial();  // nothing while one is loading
        }
    }
}

}  // namespace engine
