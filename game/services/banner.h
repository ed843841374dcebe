#pragma once
// The bottom banner: the strip a level keeps for it (BannerLoader), the house banner that fills
// the strip until the ad network's first banner arrives (BannerController), and the count of
// banner loads reported to analytics in windows (BannerStatus). Saves.ForceRewardedAds switches
// the strip off with the other adverts.
#include <atomic>
#include <string>
#include <vector>

#include "engine/content/fields.h"
#include "engine/core/component.h"
#include "engine/core/scene_singleton.h"
#include "engine/services/callback_list.h"
#include "engine/ui/rect_transform.h"
#include "game/ui/buttons.h"

namespace engine {
class Text;
}

namespace game {

// On the screen that hosts the banner: shows the strip and its white backing while adverts are on.
class BannerLoader : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;  // "_banner", "_bannerBackgroundWhite"

protected:
    void Start() override;

private:
    void Check();
    void OnForceRewardedAdsChanged(int) { Check(); }

    engine::Ref<engine::Entity> _banner;
    engine::Ref<engine::Entity> _bannerBackgroundWhite;
};

// Lives with the ad component: notes the network's first banner and counts banner loads, reported
// every _durationBanner seconds and whenever the application goes to the background.
class BannerStatus : public engine::Component, public engine::SceneSingleton<BannerStatus> {
public:
    void Reflect(engine::Fields& f) override;  // "_durationBanner"

    // The network has loaded a banner at least once in this process (never reset).
    static bool AdBannerLoaded() { return _adBannerLoaded; }
    // Raised on the main loop when the first banner has loaded.
    static inline engine::Event<> OnAdBannerLoaded;
    // Nothing raises it; house banners listen to it.
    static inline engine::Event<> OnBannerLoad;

    int CountBannerLoad() const { return _countBannerLoad; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void OnBannerPresented() { ++_countBannerLoad; }
    void OnApplicationPause(bool paused);
    void Report();
    static double Now();

    float _durationBanner = 300;
    double _timeReloadbanner = 0;
    int _countBannerLoad = 0;
    // The network's first banner comes on its thread: noted there, raised here.
    static inline std::atomic<bool> _adBannerLoaded{false};
    bool _announced = false;
    engine::CallbackSubscription _firstBanner;
};

// An authored house banner: the picture to show, and the page a click opens.
struct BannerInfo {
    engine::Ref<engine::Entity> gameObject;
    std::string urlIos, urlAndroid, Name;
    void Reflect(engine::Fields& f);  // "gameObject", "urlIos", "urlAndroid", "Name"
};

// A clickable house banner in the banner strip, until the network's banner takes over.
class BannerController : public ButtonClickHandler {
public:
    void Reflect(engine::Fields& f) override;  // "_button", "_rt", "_banners"
    int BannedId() const { return _bannedId; }
    bool IsLoad() const { return _isLoad; }

protected:
    void ClickHandler() override;  // opens the shown banner's page
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void CheckContent(engine::ContentCheck& check) const override;

private:
    engine::Routine Show();
    void Init();
    void TakeOver();

    engine::Ref<engine::RectTransform> _rt;
    std::vector<BannerInfo> _banners;
    int _bannedId = 0;
    bool _isLoad = false;
    engine::Subscriptions _waiting;  // OnBannerLoad and OnAdBannerLoaded until the take-over
};

// The debug screen's switch of Saves.ForceRewardedAds.
class ForceRewardedAds : public ButtonClickHandler {
public:
    void Reflect(engine::Fields& f) override;  // "_button", "_text"
    void OnClick();

protected:
    void ClickHandler() override { OnClick(); }
    void Start() override;

private:
    void Refresh();
    engine::Ref<engine::Text> _text;
};

}  // namespace game
