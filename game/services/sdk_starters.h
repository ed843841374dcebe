#pragma once
// The components that start the analytics SDKs (engine/services/analytics_sdks.h) with the game's
// authored keys, and the tracking request. They live in the level scene, which only loads after
// the privacy consent, so nothing is reported before the player has accepted.
#include <string>

#include "engine/content/fields.h"
#include "engine/core/component.h"
#include "engine/core/scene_singleton.h"

namespace game {

class AttributionListener;

// Hands the authored developer key to the attribution listener when it is created.
class AttributionInit : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;  // "devAndroidKey", "devIosKey", "attributionListener"

protected:
    void Awake() override;

private:
    std::string devAndroidKey, devIosKey;
    engine::Ref<AttributionListener> attributionListener;
};

// Starts the attribution SDK on its first frame and writes its conversion and attribution answers
// to the log.
class AttributionListener : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;  // "devKey", "appID", "isDebug", "getConversionData"
    void SetDevKey(const std::string& key) { devKey = key; }

    void onConversionDataSuccess(const std::string& conversionData);
    void onConversionDataFail(const std::string& error);
    void onAppOpenAttribution(const std::string& attributionData);
    void onAppOpenAttributionFailure(const std::string& error);

protected:
    void Start() override;

private:
    std::string devKey, appID;
    bool isDebug = false;
    bool getConversionData = true;
};

// Asks the analytics service to check its dependencies; an unavailable service is an error line.
class AnalyticsServiceInit : public engine::Component {
public:
    // The service answered "Available" (its default application is in use).
    bool Ready() const { return app; }

protected:
    void Start() override;

private:
    bool app = false;
};

// Initialises the game-statistics SDK, which fetches the remote configuration.
class GameStatsInit : public engine::Component {
protected:
    void Start() override;
};

// Starts the social network's SDK and reports the app's activation; one for the whole process.
class SocialSdkInit : public engine::Component, public engine::SceneSingleton<SocialSdkInit> {
protected:
    void Awake() override;
};

// The operating system's tracking authorisation, asked only from version 14.5 on. Nothing in the
// game asks for it yet.
class AppTrackingTransparencyManager {
public:
    static constexpr float FIRST_VERSION = 14.5f;
    static void RequestTracking(const std::string& place);
    static const std::string& Place() { return place; }

private:
    static inline std::string place;
};

}  // namespace game
