#pragma once
// The ad component every advert goes through: a process-wide singleton that keeps its events, the
// pending reward of the rewarded video on screen and the queue that carries the ad network's
// callbacks to the main loop. The network reports on its own thread; its callbacks only push a
// CallbackTypes value, and the adapter handles one value per frame on the main thread, so rewards,
// panel changes and persisted writes never happen anywhere else.
//
//   if (Advertising* ads = Advertising::Instance()) ads->ShowRewardedVideo([this] { Pay(); }, "gift_box");
//   Listen(ads->OnRewardedAdClosed, &MyButton::OnClosed);
//
// Gameplay code normally goes through AdvertisingAdapter (advertising_adapter.h) or the placement
// rules (ad_placements.h) instead.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/content/enum.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/scene_singleton.h"
#include "engine/services/callback_list.h"
#include "engine/services/concurrent_queue.h"

namespace game {

// The callbacks of the ad network that travel through the queue.
ENGINE_ENUM(CallbackTypes, RewardedOpened = 0, RewardedClosed = 1, RewardedEnded = 2, RewardedReward = 3,
            RewardedShowFailed = 4, RewardedAvailable = 5, RewardedNotAvailable = 6, InterstitialOpened = 7,
            InterstitialClosed = 8, InterstitialEnded = 9, InterstitialFailed = 10, BannerPresented = 11)

// Instance(): the live singleton, or null.
class Advertising : public engine::Component, public engine::SceneSingleton<Advertising> {
public:
    // Main-thread events, raised while the queue is drained.
    engine::Event<> InterstitialAdOpened, InterstitialAdClosed;
    engine::Event<bool> RewardedVideoAvailabilityChanged;
    engine::Event<> OnRewardedAdOpened, OnRewardedAdClosed, BannerPresented, RewardedVideoAdReward;
    engine::Event<> InterstitialAdShowSucceeded;
    // The two failures are raised at once on the ad network's thread (their description is all they
    // carry); their subscribers must be safe there. They only send analytics.
    engine::CallbackList<std::string> RewardedVideoAdFail, InterstitialAdShowFail;

    virtual void Init() = 0;
    virtual bool IsRewardedVideoAvailable() const = 0;
    virtual bool IsInterstitialVideoAvailable() const = 0;
    // `callback` runs on the main loop once the video has earned its reward and has been closed.
    virtual void ShowRewardedVideo(std::function<void()> callback, const std::string& placementName) = 0;
    virtual void ShowInterstitial() = 0;
    virtual void LoadBanner() = 0;
    virtual void DestroyBanner() = 0;
    virtual void SetInterstitialTimer(int seconds) = 0;
    virtual int GetInterstitialTimer() const = 0;
    virtual void ValidateIntegration() = 0;
    virtual void SetConsent(bool consent) = 0;

    // The hand-off queue: any thread pushes, the main loop pops. Made once, never replaced.
    static engine::ConcurrentQueue<CallbackTypes>& CallbacksToDispatch();

    bool SuccessRewardedVideo() const { return _successRewardedVideo; }
    // A reward callback is waiting for the current rewarded video.
    static bool HasPendingCallback() { return static_cast<bool>(ActionCallback()); }

protected:
    // The singleton rule: the first instance stays for the whole process, a later one removes its
    // own entity at once. Both are kept across scene loads.
    void Awake() override;
    void OnDestroy() override;
    // False for a duplicate that is on its way out.
    bool IsInstance() const;

    // The pending reward of the current rewarded show, and further ones (only cleared and walked).
    static std::function<void()>& ActionCallback();
    static std::optional<std::vector<std::function<void()>>>& ActionsCallback();

    bool _successRewardedVideo = false;
};

}  // namespace game
