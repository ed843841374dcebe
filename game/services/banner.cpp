#include "game/services/banner.h"

#include "engine/content/handlers.h"
#include "engine/content/registry.h"
#include "engine/core/log.h"
#include "engine/core/pause.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/platform/browser.h"
#include "engine/services/services_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/safe_area.h"
#include "engine/ui/text.h"
#include "game/core/saves/saves.h"
#include "game/services/advertising.h"
#include "game/services/events_analytics.h"
#include "game/services/process_service.h"
#include "game/ui/ui.h"

namespace game {

ENGINE_REGISTER_COMPONENT(BannerLoader);
ENGINE_REGISTER_COMPONENT(BannerStatus);
ENGINE_REGISTER_COMPONENT(BannerController);
ENGINE_REGISTER_COMPONENT(ForceRewardedAds);

namespace {
// An unset or vanished reference is skipped, so callers need no test of their own.
void SetActive(const engine::Ref<engine::Entity>& e, bool active) {
    if (engine::Entity* entity = e.Get()) entity->SetActive(active);
}
}  // namespace

// ---- the strip --------------------------------------------------------------------------------

void BannerLoader::Reflect(engine::Fields& f) {
    f("_banner", _banner)("_bannerBackgroundWhite", _bannerBackgroundWhite);
}

void BannerLoader::Start() {
    Listen(Saves::ForceRewardedAds().OnChanged, &BannerLoader::OnForceRewardedAdsChanged);
    SetActive(_banner, true);
    SetActive(_bannerBackgroundWhite, true);
    Check();
}

// Any nonzero value counts as off. Hiding the strip's entities isn't enough then, so the ad
// component is also told to remove its banner.
void BannerLoader::Check() {
    const bool off = Saves::ForceRewardedAds().Value() != 0;
    SetActive(_banner, !off);
    SetActive(_bannerBackgroundWhite, !off);
    if (off)
        if (Advertising* ads = Advertising::Instance()) ads->DestroyBanner();
}

// ---- counting ---------------------------------------------------------------------------------

void BannerStatus::Reflect(engine::Fields& f) { f("_durationBanner", _durationBanner); }

double BannerStatus::Now() { return engine::Time::RealtimeSinceStartup(); }

void BannerStatus::Awake() {
    if (!KeepForProcess(*this, ClaimInstance(this))) return;
    // One flag per process: a network of an earlier world has gone with it.
    _adBannerLoaded = false;
    // The callback captures nothing and touches only the atomic flag, so it doesn't depend on this
    // component or on the thread it runs on.
    if (engine::AdNetwork* sdk = engine::Services::Ads())
        _firstBanner = sdk->onBannerLoaded.Subscribe([] { _adBannerLoaded = true; });
    // The first window starts now; left at 0, it would include the time since startup.
    _timeReloadbanner = Now();
}

void BannerStatus::Start() {
    // A duplicate subscribes to nothing, so it counts no loads.
    if (!HoldsInstance(this)) return;
    if (Advertising* ads = Advertising::Instance()) Listen(ads->BannerPresented, &BannerStatus::OnBannerPresented);
    if (auto* pause = engine::World::Get().GetSystem<engine::PauseSystem>())
        Listen(pause->changed, &BannerStatus::OnApplicationPause);
}

void BannerStatus::OnDestroy() { _firstBanner.Reset(); }

void BannerStatus::Update() {
    if (!HoldsInstance(this)) return;
    if (_adBannerLoaded && !_announced) {
        // Set before the event is raised, so the announcement comes once although the flag stays
        // true.
        _announced = true;
        _firstBanner.Reset();  // once per process
        OnAdBannerLoaded.Raise();
    }
    const double now = Now();
    // At 300 seconds, a difference of exactly 300 still waits and the next larger one closes the
    // window. A window without loads restarts unreported.
    if (now - _timeReloadbanner <= _durationBanner) return;
    _timeReloadbanner = now;
    if (_countBannerLoad > 0) Report();
    _countBannerLoad = 0;
}

void BannerStatus::OnApplicationPause(bool paused) {
    if (!paused) return;
    engine::Log::Line("OnPauseGame");
    // Sends the partial window before the application goes to the background. Resetting the time
    // and count below keeps those loads out of the next report.
    if (_countBannerLoad > 0) Report();
    _timeReloadbanner = Now();
    _countBannerLoad = 0;
}

// Leaves the count alone; both callers zero it afterwards. Without analytics, the window's loads
// are therefore lost rather than carried over.
void BannerStatus::Report() {
    EventsAnalytics* analytics = EventsAnalytics::Instance();
    if (!analytics) return;
    UI* ui = UI::Instance();
    // Without a UI the panel is -1 and the screen name stays empty, so a negative number is never
    // cast to PanelId.
    const int panel = ui ? ui->CurrentPanelId() : -1;
    const std::string screen = panel >= 0 ? engine::EnumName(static_cast<PanelId>(panel)) : std::string();
    analytics->AnalyticsBanner(_countBannerLoad, "BOTTOM", screen);
}

// ---- the house banner -------------------------------------------------------------------------

void BannerInfo::Reflect(engine::Fields& f) {
    f("gameObject", gameObject)("urlIos", urlIos)("urlAndroid", urlAndroid)("Name", Name);
}

void BannerController::Reflect(engine::Fields& f) {
    ButtonClickHandler::Reflect(f);
    f("_rt", _rt)("_banners", _banners);
}

void BannerController::CheckContent(engine::ContentCheck& check) const {
    if (_banners.empty()) check.Error("_banners", "a house banner needs at least one banner to show");
}

void BannerController::OnEnable() { Listen(BannerStatus::OnBannerLoad, &BannerController::Init); }

void BannerController::Start() {
    if (_banners.empty()) return;
    StartRoutine(Show());
}

engine::Routine BannerController::Show() {
    _bannedId = engine::Random::Range(0, int(_banners.size()));
    for (auto& b : _banners) SetActive(b.gameObject, false);
    // The network's banner may have taken over before this routine ran; then every house picture
    // stays hidden.
    if (!_isLoad) SetActive(_banners[std::size_t(_bannedId)].gameObject, true);
    co_await engine::NextFrame{};
    co_await engine::NextFrame{};
    // Clear of the bottom notch: the top edge moves up by the unsafe height under the safe area.
    if (engine::RectTransform* rt = _rt.Get()) {
        const float unsafe = engine::SafeArea::Get().y;
        engine::Canvas* canvas = GetComponentInParent<engine::Canvas>();
        // A missing canvas or a scale of 0 counts as 1, which keeps the division valid.
        const float scale = canvas && canvas->ScaleFactor() > 0 ? canvas->ScaleFactor() : 1;
        const float raise = unsafe / scale;
        if (raise > 0) {
            rt->SetSizeDelta(rt->SizeDelta() + engine::Vec2{0, raise});
            // Growing the height also pushes the bottom edge down by the pivot's share, and this
            // shift cancels it. With 68 unsafe, scale 2 and pivot 0.5, the height grows by 34 and
            // the position rises by 17, so only the top edge moves.
            rt->SetAnchoredPosition(rt->AnchoredPosition() + engine::Vec2{0, raise * rt->Pivot().y});
        }
    }
    co_await engine::NextFrame{};
}

// If the first banner is already in, its event has passed or is about to, so the controller takes
// over at once instead of waiting.
void BannerController::Init() {
    if (BannerStatus::AdBannerLoaded()) {
        TakeOver();
        return;
    }
    _waiting.Add(BannerStatus::OnAdBannerLoaded, this, &BannerController::TakeOver);
}

void BannerController::Update() {
    // Polling the flag covers a controller created after the announcement, which would otherwise
    // wait for an event that has already been raised.
    if (BannerStatus::AdBannerLoaded() && !_isLoad) TakeOver();
}

void BannerController::TakeOver() {
    // Both the event and Update can lead here, so a second call does nothing.
    if (_isLoad) return;
    _isLoad = true;
    for (auto& b : _banners) SetActive(b.gameObject, false);
    if (engine::Button* button = GetButton()) button->interactable = false;
    _waiting.Clear();
}

void BannerController::ClickHandler() {
    // The empty test protects the index below, since _bannedId is 0 even when there are no
    // banners.
    if (_isLoad || _banners.empty()) return;
    engine::Browser::OpenUrl(_banners[std::size_t(_bannedId)].urlAndroid);
}

// ---- the debug switch -------------------------------------------------------------------------

void ForceRewardedAds::Reflect(engine::Fields& f) {
    ButtonClickHandler::Reflect(f);
    f("_text", _text);
}

void ForceRewardedAds::Start() { Refresh(); }

void ForceRewardedAds::OnClick() {
    // 0 becomes 1 and any other value becomes 0.
    Saves::ForceRewardedAds().SetValue(Saves::ForceRewardedAds().Value() == 0 ? 1 : 0);
    Refresh();
}

void ForceRewardedAds::Refresh() {
    // The label is read back from the saved value, so it is right both at start and after a click.
    if (engine::Text* t = _text.Get())
        t->text = Saves::ForceRewardedAds().Value() != 0 ? "ForceRewarded: On" : "ForceRewarded: Off";
}

}  // namespace game
