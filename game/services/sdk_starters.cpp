/*
 * Starts the outside SDKs, each from its own component, and does nothing for one that is absent.
 * Attribution takes two steps: AttributionInit hands over the key in Awake(), and
 * AttributionListener uses it in Start(). The analytics service, the social SDK and the tracking
 * request answer through callbacks, so their results are not there yet when the starting method
 * returns.
 */
#include "game/services/sdk_starters.h"

#include "engine/content/enum.h"
#include "engine/content/registry.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/services/process_service.h"
#include "engine/services/services_system.h"

namespace game {

ENGINE_REGISTER_COMPONENT(AttributionInit);
ENGINE_REGISTER_COMPONENT(AttributionListener);
ENGINE_REGISTER_COMPONENT(AnalyticsServiceInit);
ENGINE_REGISTER_COMPONENT(GameStatsInit);
ENGINE_REGISTER_COMPONENT(SocialSdkInit);

// ---- attribution ------------------------------------------------------------------------------

void AttributionInit::Reflect(engine::Fields& f) {
    f("devAndroidKey", devAndroidKey)("devIosKey", devIosKey)("attributionListener", attributionListener);
}

void AttributionInit::Awake() {
    // Has to happen before the listener's Start(), which passes the key to Init(). An unset
    // listener is skipped.
    if (AttributionListener* listener = attributionListener.Get()) listener->SetDevKey(devAndroidKey);
}

void AttributionListener::Reflect(engine::Fields& f) {
    f("devKey", devKey)("appID", appID)("isDebug", isDebug)("getConversionData", getConversionData);
}

void AttributionListener::Start() {
    engine::AttributionSdk* sdk = engine::Services::Attribution();
    if (!sdk) return;
    // Overrides what Reflect() read from the content: debug is off and the application ID empty,
    // whatever the scene says.
    isDebug = false;
    appID.clear();
    sdk->SetDebug(false);
    // The handlers are attached before Init() and Start(), so that an early answer is not missed.
    if (getConversionData) {
        Listen(sdk->onConversionDataSuccess, &AttributionListener::onConversionDataSuccess);
        Listen(sdk->onConversionDataFail, &AttributionListener::onConversionDataFail);
        Listen(sdk->onAppOpenAttribution, &AttributionListener::onAppOpenAttribution);
        Listen(sdk->onAppOpenAttributionFailure, &AttributionListener::onAppOpenAttributionFailure);
    }
    sdk->Init(devKey, appID, getConversionData);
    sdk->Start();
}

void AttributionListener::onConversionDataSuccess(const std::string& conversionData) {
    engine::Log::Line("attribution: conversion data: " + conversionData);
}
void AttributionListener::onConversionDataFail(const std::string& error) {
    engine::Log::Line("attribution: conversion data failed: " + error);
}
void AttributionListener::onAppOpenAttribution(const std::string& attributionData) {
    engine::Log::Line("attribution: app open attribution: " + attributionData);
}
void AttributionListener::onAppOpenAttributionFailure(const std::string& error) {
    engine::Log::Line("attribution: app open attribution failed: " + error);
}

// ---- analytics service, game statistics -------------------------------------------------------

void AnalyticsServiceInit::Start() {
    engine::AnalyticsServiceSdk* sdk = engine::Services::AnalyticsService();
    if (!sdk) return;
    // The answer may come after this component is gone; the reference is therefore resolved again
    // in the callback, and app is set only if the component still exists.
    engine::Ref<AnalyticsServiceInit> self(this);
    sdk->CheckAndFixDependencies([self](const std::string& status) {
        // Any status other than "Available" is logged as an error and leaves app untouched.
        if (status != "Available") {
            engine::Log::Error("Could not resolve all analytics service dependencies: " + status);
            return;
        }
        if (AnalyticsServiceInit* init = self.Get()) init->app = true;
    });
}

void GameStatsInit::Start() {
    if (engine::GameStatsSdk* sdk = engine::Services::GameStats()) sdk->Initialize();
}

// ---- social network ---------------------------------------------------------------------------

void SocialSdkInit::Awake() {
    // A duplicate returns here, so it does not initialise the social SDK a second time.
    if (!KeepForProcess(*this, ClaimInstance(this))) return;
    engine::SocialSdk* sdk = engine::Services::Social();
    if (!sdk) return;
    sdk->InitAudienceNetwork();
    // An SDK that is already up needs only the activation; Init() is for the first start.
    if (sdk->IsInitialized()) {
        sdk->ActivateApp();
        return;
    }
    // Activation waits for the callback because the SDK is not ready before it. Only the SDK
    // pointer is captured, not the component.
    sdk->Init([sdk] {
        sdk->ActivateApp();
        sdk->SetAdvertiserIdCollectionEnabled(true);
    });
}

// ---- tracking ---------------------------------------------------------------------------------

void AppTrackingTransparencyManager::RequestTracking(const std::string& where) {
    engine::TrackingConsent* tracking = engine::Services::Tracking();
    // Below FIRST_VERSION no request is made and place keeps its former value.
    if (!tracking || tracking->OsVersion() < FIRST_VERSION) return;
    // Set before the request, because the callback captures nothing and reads place when the
    // answer arrives.
    place = where;
    tracking->Request([](engine::TrackingStatus status) {
        engine::Log::Line("tracking: " + engine::EnumName(status) + " (" + place + ")");
    });
}

}  // namespace game
