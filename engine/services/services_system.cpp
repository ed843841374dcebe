#include "engine/services/services_system.h"

#include "engine/content/assets.h"
#include "engine/content/state_dump.h"
#include "engine/content/template.h"

#include <filesystem>
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/platform/data_folder.h"
#include "engine/platform/web_url.h"
#include "engine/services/ad_overlay.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"

namespace engine {

ENGINE_REGISTER_SYSTEM(ServicesSystem);

namespace {
ServiceCommandLine& CommandLineStore() {
    static ServiceCommandLine c;
    return c;
}

// A record of the current assets, or its defaults (with the reason logged) when it cannot load.
template <class T>
T LoadOrDefaults() {
    if (!Assets::Exists(T::Path)) {
        Log::Warning(std::string(T::Path) + " is missing; using the built-in defaults");
        return T{};
    }
    auto r = Assets::Load<T>(T::Path);
    return r ? *r : T{};
}

// Places a creative template under `slot`, filling it.
void PlaceCreative(const std::shared_ptr<const Template>& creative, RectTransform* slot) {
    if (!creative || !slot) return;
    Entity* e = Instantiate(*creative, &slot->GetEntity());
    if (!e) Log::Error("ad network: cannot place " + creative->Path());
}
}  // namespace

ServicesSystem::ServicesSystem(World&) {
    // What a headless script needs to know to close an advert, in --state-out.
    StateDump::AddSection("ads", []() -> Json {
        ServicesSystem* self = Get();
        if (!self || !self->ads_) return nullptr;
        const AdNetwork& ads = *self->ads_;
        Json j = Json::object();
        j["started"] = ads.Started();
        j["rewardedAvailable"] = ads.IsRewardedVideoAvailable();
        j["interstitialReady"] = ads.IsInterstitialReady();
        j["shows"] = ads.ShowCount();
        j["rewards"] = ads.RewardCount();
        if (const auto* s = ads.CurrentScreen()) {
            j["showing"] = AdUnitName(s->unit);
            j["placement"] = s->placement;
            j["secondsLeft"] = s->SecondsLeft();
            j["rewardEarned"] = s->rewardEarned;
            j["closable"] = s->Closable();
            const auto& adverts = ads.Settings().houseAdverts;
            if (std::size_t(s->creative) < adverts.size() && adverts[std::size_t(s->creative)])
                j["creative"] = adverts[std::size_t(s->creative)]->Path();
            // Where a finger closes it (screen pixels, origin bottom-left), once it can.
            AdOverlayView* view = self->overlayView_.Get();
            if (view && view->close && view->close->GetEntity().ActiveInHierarchy())
                if (auto* rt = view->close->GetEntity().GetComponent<RectTransform>()) {
                    Vec3 c[4];
                    rt->GetWorldCorners(c);
                    j["close"] = {(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
                }
        }
        if (auto b = ads.Banner()) j["banner"] = {{"top", b->position == BannerPosition::Top}, {"loads", b->loads}};
        return j;
    });
}

ServicesSystem::~ServicesSystem() {
    StateDump::RemoveSection("ads");
    ads_.reset();  // joins the network's thread before anything it calls goes
    analytics_.reset();  // every event in its file
}

ServicesSystem* ServicesSystem::Get() {
    World* w = World::Current();
    return w ? w->GetSystem<ServicesSystem>() : nullptr;
}

void ServicesSystem::SetCommandLine(ServiceCommandLine commandLine) {
    // A file named on the command line is relative to the folder the game was started from.
    std::string& source = commandLine.remoteConfig;
    if (!source.empty() && !IsWebUrl(source)) {
        std::error_code ec;
        source = std::filesystem::absolute(source, ec).string();
    }
    CommandLineStore() = std::move(commandLine);
}
const ServiceCommandLine& ServicesSystem::CommandLine() { return CommandLineStore(); }

AdNetwork& ServicesSystem::Ads() {
    if (!ads_) {
        AdNetworkSettings settings = LoadOrDefaults<AdNetworkSettings>();
        CommandLine().ads.ApplyTo(settings);
        // A headless run repeats exactly only when the network keeps step with the frames.
        ads_ = std::make_unique<AdNetwork>(settings, GetWorld().Headless() ? SdkWorker::Clock::Lockstep
                                                                             : SdkWorker::Clock::RealTime);
    }
    return *ads_;
}

AnalyticsHub* ServicesSystem::Analytics() {
    if (!analytics_) {
        if (DataFolder::Path().empty()) return nullptr;
        auto settings = LoadOrDefaults<AnalyticsSettings>();
        auto remote = LoadOrDefaults<RemoteConfigSettings>();
        // The command line's source wins; a file in settings is relative to the assets folder.
        std::string source = CommandLine().remoteConfig;
        if (source.empty()) {
            source = remote.source;
            if (!source.empty() && !IsWebUrl(source) && !std::filesystem::path(source).is_absolute())
                source = Assets::FullPath(source);
        }
        analytics_ = std::make_unique<AnalyticsHub>(DataFolder::File("analytics"), settings, source,
                                                    remote.timeoutSeconds);
    }
    return analytics_.get();
}

void ServicesSystem::Input() {
    if (analytics_) analytics_->Tick();
    if (!ads_) return;
    ads_->Tick(Time::UnscaledDeltaTime());
    SyncOverlay();
    SyncBanner();
}

void ServicesSystem::SyncOverlay() {
    const AdNetwork::Screen* screen = ads_->CurrentScreen();
    if (!screen) {
        if (Entity* e = overlay_.Get()) {
            e->SetActive(false);
            GetWorld().Destroy(e);
        }
        overlay_.Reset();
        return;
    }
    if (!overlay_) {
        const auto& s = ads_->Settings();
        if (!s.overlay) return;  // nothing authored to draw with: the advert still counts down
        Entity* e = Instantiate(*s.overlay);
        if (!e) return;
        GetWorld().DontDestroyOnLoad(e);
        // Clicks need an event system; a scene without one still lets the player close the advert.
        if (!EventSystem::current()) e->AddComponent<EventSystem>();
        overlay_ = e;
        overlayView_ = e->GetComponent<AdOverlayView>();
        if (AdOverlayView* view = overlayView_.Get()) {
            view->Attach(*ads_);
            if (std::size_t(screen->creative) < s.houseAdverts.size())
                PlaceCreative(s.houseAdverts[std::size_t(screen->creative)], view->picture.Get());
        }
    }
    if (AdOverlayView* view = overlayView_.Get()) view->Refresh(*screen);
}

void ServicesSystem::SyncBanner() {
    auto banner = ads_->Banner();
    if (!banner) {
        if (Entity* e = banner_.Get()) {
            e->SetActive(false);
            GetWorld().Destroy(e);
        }
        banner_.Reset();
        bannerCreative_ = bannerLoads_ = -1;
        return;
    }
    if (banner->loads == bannerLoads_ && banner_) return;
    const auto& s = ads_->Settings();
    if (!s.bannerFrame) return;
    // Every load brings a new creative: build the strip anew.
    if (Entity* old = banner_.Get()) {
        old->SetActive(false);
        GetWorld().Destroy(old);
    }
    Entity* e = Instantiate(*s.bannerFrame);
    if (!e) return;
    GetWorld().DontDestroyOnLoad(e);
    banner_ = e;
    bannerLoads_ = banner->loads;
    bannerCreative_ = banner->creative;
    if (auto* view = e->GetComponentInChildren<AdBannerView>()) {
        view->Place(banner->position);
        if (std::size_t(banner->creative) < s.houseBanners.size())
            PlaceCreative(s.houseBanners[std::size_t(banner->creative)], view->creative.Get());
    }
}

namespace Services {
AdNetwork* Ads() {
    ServicesSystem* s = ServicesSystem::Get();
    return s ? &s->Ads() : nullptr;
}
namespace {
AnalyticsHub* Hub() {
    ServicesSystem* s = ServicesSystem::Get();
    return s ? s->Analytics() : nullptr;
}
}  // namespace
AttributionSdk* Attribution() { return Hub() ? &Hub()->Attribution() : nullptr; }
AnalyticsServiceSdk* AnalyticsService() { return Hub() ? &Hub()->AnalyticsService() : nullptr; }
EventAnalyticsSdk* EventAnalytics() { return Hub() ? &Hub()->EventAnalytics() : nullptr; }
GameStatsSdk* GameStats() { return Hub() ? &Hub()->GameStats() : nullptr; }
SocialSdk* Social() { return Hub() ? &Hub()->Social() : nullptr; }
TrackingConsent* Tracking() { return Hub() ? &Hub()->Tracking() : nullptr; }
RemoteConfigSource* RemoteConfig() { return Hub() ? &Hub()->RemoteConfig() : nullptr; }
}  // namespace Services

}  // namespace engine
