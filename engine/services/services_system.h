#pragma once
// The outside-SDK stand-ins of one world, created on first use from their settings records and the
// command line, and driven by the frame loop: the ad network's clock and countdown, and the
// interface views of what it shows. The game reaches them through Services (below).
#include <memory>
#include <string>

#include "engine/core/object.h"
#include "engine/core/system.h"
#include "engine/services/ad_network.h"
#include "engine/services/analytics_sdks.h"

namespace engine {

class AdOverlayView;
class AdBannerView;
class Entity;

// What the command line changes (--ads, --remote-config); set before the world is created.
struct ServiceCommandLine {
    AdOverrides ads;
    // A file (made absolute against the working folder when set) or an http(s) address; empty:
    // the source in settings/remote_config.json.
    std::string remoteConfig;
};

class ServicesSystem : public System {
public:
    explicit ServicesSystem(World& world);
    ~ServicesSystem() override;
    int Order() const override { return 40; }  // after input, before the interface takes the pointer
    void Input() override;

    static ServicesSystem* Get();  // of the current world, or null
    static void SetCommandLine(ServiceCommandLine commandLine);
    static const ServiceCommandLine& CommandLine();

    AdNetwork& Ads();
    bool HasAds() const { return ads_ != nullptr; }
    // The analytics stand-ins, the remote configuration and the tracking request; null when there
    // is no data folder to keep their files in.
    AnalyticsHub* Analytics();

private:
    void SyncOverlay();
    void SyncBanner();

    std::unique_ptr<AdNetwork> ads_;
    std::unique_ptr<AnalyticsHub> analytics_;
    Ref<Entity> overlay_, banner_;
    Ref<AdOverlayView> overlayView_;
    int bannerCreative_ = -1, bannerLoads_ = -1;
};

// The stand-ins of the current world; null without a world (or, for all but the ads, without a
// data folder).
namespace Services {
AdNetwork* Ads();
AttributionSdk* Attribution();
AnalyticsServiceSdk* AnalyticsService();
EventAnalyticsSdk* EventAnalytics();
GameStatsSdk* GameStats();
SocialSdk* Social();
TrackingConsent* Tracking();
RemoteConfigSource* RemoteConfig();
}  // namespace Services

}  // namespace engine
