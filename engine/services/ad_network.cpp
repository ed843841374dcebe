/*
 * Imitates an advert network inside the program: loads take a set latency, random draws decide
 * whether an advert is found, and impressions carry made-up revenue. Requests change state under
 * mutex_ and post tasks to worker_, which raise the callbacks; Init has to come first, or loads
 * are refused. A show takes a loaded slot and fills screen_, Tick runs its time and earns the
 * reward, and CloseScreen ends it. The screen state is used without the lock, so showing, ticking
 * and closing belong on one thread.
 */
#include "engine/services/ad_network.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/random.h"

namespace engine {

// These strings also end up in impressions, as the unit and as part of the instance name.
const char* AdUnitName(AdUnit unit) {
    switch (unit) {
        case AdUnit::RewardedVideo: return "rewarded_video";
        case AdUnit::Interstitial: return "interstitial";
        case AdUnit::Banner: return "banner";
    }
    return "";
}

AdNetwork::AdNetwork(const AdNetworkSettings& settings, SdkWorker::Clock clock)
    : settings_(settings), worker_("ad network", clock) {
    // A fixed seed repeats the same sequence of draws, which helps to reproduce a run; zero takes
    // a fresh seed each time.
    random_.seed(settings_.seed != 0 ? std::uint64_t(settings_.seed) : Random::Next());
}

// Posted tasks hold this, so the worker stops before the members they use are destroyed.
AdNetwork::~AdNetwork() { worker_.Stop(); }

// The value is kept and reported; the draws in DrawFill do not depend on it.
void AdNetwork::SetConsent(bool consent) {
    std::lock_guard lock(mutex_);
    consent_ = consent;
}

void AdNetwork::SetMetaData(const std::string& key, const std::string& value) {
    std::lock_guard lock(mutex_);
    metaData_[key] = value;
}

void AdNetwork::SetSegment(const std::string& segmentName) {
    std::lock_guard lock(mutex_);
    segment_ = segmentName;
}

// Holds the time of the advert on screen in Tick, while the worker's clock, loads and callbacks
// carry on.
void AdNetwork::SetPaused(bool paused) { paused_ = paused; }

bool AdNetwork::Started() const {
    std::lock_guard lock(mutex_);
    return started_;
}

bool AdNetwork::Consent() const {
    std::lock_guard lock(mutex_);
    return consent_;
}

// Returns a copy, so the caller can walk it without holding the lock.
std::map<std::string, std::string> AdNetwork::MetaData() const {
    std::lock_guard lock(mutex_);
    return metaData_;
}

// Builds the line under the lock and logs it after release. "started" here means Init was
// accepted, which is true before Started() reports it.
void AdNetwork::ValidateIntegration() {
    std::string line;
    {
        std::lock_guard lock(mutex_);
        std::string units;
        for (AdUnit u : units_) units += std::string(units.empty() ? "" : ", ") + AdUnitName(u);
        line = "ad network: " + std::string(initCalled_ ? "started" : "not started") + ", units [" + units +
               "], consent " + (consent_ ? "given" : "not given") + ", segment \"" + segment_ + "\", " +
               std::to_string(metaData_.size()) + " meta-data pairs, fill " + std::to_string(settings_.fillRate) +
               (settings_.failLoads ? ", every load fails" : "");
    }
    Log::Line(line);
}

void AdNetwork::Init(const std::string& appKey, const std::vector<AdUnit>& units) {
    if (appKey.empty()) {
        Log::Warning("ad network: no application key given; not started");
        return;
    }
    {
        std::lock_guard lock(mutex_);
        if (initCalled_) {
            Log::Warning("ad network: already started; the second start is ignored");
            return;
        }
        // Set at once, so a second Init is turned away even while the first waits out its latency;
        // started_ follows on the worker.
        initCalled_ = true;
        units_ = units;
    }
    worker_.Post(settings_.latencySeconds, [this] {
        bool rewarded;
        {
            std::lock_guard lock(mutex_);
            started_ = true;
            rewarded = std::find(units_.begin(), units_.end(), AdUnit::RewardedVideo) != units_.end();
            if (rewarded) rewarded_.state = LoadState::Loading;
        }
        // Raised outside the lock, because a handler may call methods that take mutex_.
        onInitialized.Raise();
        // Rewarded videos load without being asked for. With a latency of 1 second, the start is
        // announced at 1 second and the first load is drawn at 2.
        if (rewarded) worker_.Post(settings_.latencySeconds, [this] { LoadRewardedOnWorker(); });
    });
}

// Decides the outcome of one load. Callers hold mutex_, which guards random_ as well as the slots.
AdNetwork::Fill AdNetwork::DrawFill(int creatives) {
    Fill f;
    if (settings_.failLoads) {
        f.error = {AdErrorCode::NetworkError, "network error: the advert server cannot be reached"};
        return f;
    }
    // The draw lies between 0 and 1, so a rate of 0.8 fills about four loads in five and a rate of
    // 0 fills none.
    if (std::uniform_real_distribution<double>(0, 1)(random_) >= settings_.fillRate) {
        f.error = {AdErrorCode::NoFill, "no fill: no advert to show"};
        return f;
    }
    f.ok = true;
    // Needs at least one demand source, as the range would otherwise end at -1. An empty creative
    // list is allowed and gives index 0.
    f.source = std::uniform_int_distribution<int>(0, int(settings_.demandSources.size()) - 1)(random_);
    f.creative = creatives > 0 ? std::uniform_int_distribution<int>(0, creatives - 1)(random_) : 0;
    return f;
}

// Also draws from random_, so it is called with mutex_ held.
AdImpression AdNetwork::Impression(AdUnit unit, int source, const std::string& placement) {
    double base = unit == AdUnit::RewardedVideo  ? settings_.revenueRewarded
                  : unit == AdUnit::Interstitial ? settings_.revenueInterstitial
                                                 : settings_.revenueBanner;
    double spread = std::uniform_real_distribution<double>(-1, 1)(random_) * settings_.revenueSpread;
    AdImpression i;
    i.adUnit = AdUnitName(unit);
    i.adNetwork = settings_.demandSources[std::size_t(source)];
    i.instanceName = i.adNetwork + "_" + i.adUnit;
    i.placement = placement;
    // A base of 0.01 with a spread of 0.2 lands between 0.008 and 0.012; the max stops a spread
    // above 1 from giving negative revenue.
    i.revenue = std::max(0.0, base * (1 + spread));
    return i;
}

// Posts the error instead of raising it here, since some callers hold mutex_. The list is captured
// by reference and must outlive the task, so it has to be one of this object's own callbacks.
void AdNetwork::Fail(CallbackList<AdError>& list, AdErrorCode code, std::string description) {
    worker_.Post(0, [&list, error = AdError{code, std::move(description)}] { list.Raise(error); });
}

// ---- interstitials ----------------------------------------------------------------------------

void AdNetwork::LoadInterstitial() {
    {
        std::lock_guard lock(mutex_);
        // Tests initCalled_, not started_, so a load is accepted as soon as Init has returned.
        if (!initCalled_ || std::find(units_.begin(), units_.end(), AdUnit::Interstitial) == units_.end()) {
            Fail(onInterstitialLoadFailed, AdErrorCode::NotStarted, "the interstitial unit was not started");
            return;
        }
        if (interstitial_.state != LoadState::None) return;  // loading or loaded already
        interstitial_.state = LoadState::Loading;
    }
    worker_.Post(settings_.latencySeconds, [this] {
        Fill f;
        {
            std::lock_guard lock(mutex_);
            f = DrawFill(int(settings_.houseAdverts.size()));
            // Stored before the callback, so a handler that asks IsInterstitialReady sees the new
            // state. A failed load returns to None and is not retried; the caller has to load
            // again.
            interstitial_ = {f.ok ? LoadState::Ready : LoadState::None, f.source, f.creative};
        }
        if (f.ok)
            onInterstitialReady.Raise();
        else
            onInterstitialLoadFailed.Raise(f.error);
    });
}

bool AdNetwork::IsInterstitialReady() const {
    std::lock_guard lock(mutex_);
    return interstitial_.state == LoadState::Ready;
}

// Shared start of both full-screen units. On success it uses up the slot, leaves it in the state
// `after` and puts the advert on screen; on failure it posts the error to `failed` and leaves
// impression as it was.
bool AdNetwork::BeginShow(AdUnit unit, Slot& slot, LoadState after, float length, const std::string& placement,
                          CallbackList<AdError>& failed, AdImpression& impression) {
    // Checked before the slot, so a refused second show does not use up a loaded advert.
    if (screen_) {
        Fail(failed, AdErrorCode::AlreadyShowing, "an advert is already showing");
        return false;
    }
    int creative;
    {
        std::lock_guard lock(mutex_);
        if (slot.state != LoadState::Ready) {
            Fail(failed, AdErrorCode::NotReady,
                 unit == AdUnit::Interstitial ? "no interstitial loaded" : "no rewarded video loaded");
            return false;
        }
        slot.state = after;
        // Copied under the lock, because a load on the worker can overwrite the slot once it is
        // released.
        creative = slot.creative;
        impression = Impression(unit, slot.source, placement);
    }
    screen_ = Screen{unit, placement, creative, length};
    ++shows_;
    return true;
}

void AdNetwork::ShowInterstitial(const std::string& placement) {
    AdImpression impression;
    if (!BeginShow(AdUnit::Interstitial, interstitial_, LoadState::None, settings_.interstitialSeconds, placement,
                   onInterstitialShowFailed, impression))
        return;
    // One task raises all three, which fixes their order for listeners.
    worker_.Post(0, [this, impression] {
        onInterstitialOpened.Raise();
        onInterstitialShowSucceeded.Raise();
        onImpressionSuccess.Raise(impression);
    });
}

// ---- rewarded videos --------------------------------------------------------------------------

void AdNetwork::LoadRewardedOnWorker() {
    Fill f;
    {
        std::lock_guard lock(mutex_);
        f = DrawFill(int(settings_.houseAdverts.size()));
        rewarded_ = {f.ok ? LoadState::Ready : LoadState::Loading, f.source, f.creative};  // a failure tries again
    }
    if (f.ok)
        onRewardedVideoAvailabilityChanged.Raise(true);
    else
        worker_.Post(settings_.retrySeconds + settings_.latencySeconds, [this] { LoadRewardedOnWorker(); });
}

bool AdNetwork::IsRewardedVideoAvailable() const {
    std::lock_guard lock(mutex_);
    return rewarded_.state == LoadState::Ready;
}

void AdNetwork::ShowRewardedVideo(const std::string& placement) {
    AdImpression impression;
    // The next one loads while this one plays.
    if (!BeginShow(AdUnit::RewardedVideo, rewarded_, LoadState::Loading, settings_.rewardedSeconds, placement,
                   onRewardedVideoShowFailed, impression))
        return;
    worker_.Post(0, [this, impression] {
        onRewardedVideoOpened.Raise();
        onRewardedVideoAvailabilityChanged.Raise(false);
        onRewardedVideoStarted.Raise();
        onImpressionSuccess.Raise(impression);
        // Posted after availability has been reported as false, so the next "true" cannot overtake
        // it, even with no latency.
        worker_.Post(settings_.latencySeconds, [this] { LoadRewardedOnWorker(); });
    });
}

// ---- banner -----------------------------------------------------------------------------------

void AdNetwork::LoadBanner(BannerPosition position) {
    unsigned generation;
    {
        std::lock_guard lock(mutex_);
        if (!initCalled_ || std::find(units_.begin(), units_.end(), AdUnit::Banner) == units_.end()) {
            Fail(onBannerLoadFailed, AdErrorCode::NotStarted, "the banner unit was not started");
            return;
        }
        // A banner already shown stays until the new load replaces it.
        bannerWanted_ = true;
        // The position takes effect when the load is filled; until then a visible banner keeps its
        // old place.
        bannerPosition_ = position;
        // Each load gets a new number, which retires earlier tasks: after a second call, the task
        // holding 1 finds 2, stops, and ends its refresh chain.
        generation = ++bannerGeneration_;
    }
    worker_.Post(settings_.latencySeconds, [this, generation] { LoadBannerOnWorker(generation); });
}

void AdNetwork::LoadBannerOnWorker(unsigned generation) {
    Fill f;
    AdImpression impression;
    {
        std::lock_guard lock(mutex_);
        if (generation != bannerGeneration_ || !bannerWanted_) return;  // destroyed or loaded anew
        f = DrawFill(int(settings_.houseBanners.size()));
        if (f.ok) {
            // The count goes up with each filled load and starts again at 1 after DestroyBanner.
            BannerView view{bannerPosition_, f.creative, banner_ ? banner_->loads + 1 : 1};
            banner_ = view;
            impression = Impression(AdUnit::Banner, f.source, "");
        }
    }
    if (f.ok) {
        onBannerLoaded.Raise();
        onImpressionSuccess.Raise(impression);
    } else {
        onBannerLoadFailed.Raise(f.error);  // a banner already shown stays
    }
    // Refreshes after success and failure alike, keeping the same generation, until the banner is
    // destroyed or loaded anew.
    worker_.Post(settings_.bannerRefreshSeconds, [this, generation] { LoadBannerOnWorker(generation); });
}

void AdNetwork::DestroyBanner() {
    std::lock_guard lock(mutex_);
    bannerWanted_ = false;
    // Clearing bannerWanted_ alone would not do: a later LoadBanner sets it again, and an old
    // pending task would come back to life.
    ++bannerGeneration_;
    banner_.reset();
}

std::optional<AdNetwork::BannerView> AdNetwork::Banner() const {
    std::lock_guard lock(mutex_);
    return banner_;
}

// ---- presentation -----------------------------------------------------------------------------

void AdNetwork::Tick(float unscaledSeconds) {
    // Runs before the early return, so loads and callbacks move on with no advert showing or while
    // paused.
    worker_.Advance(unscaledSeconds);
    if (!screen_ || paused_) return;
    screen_->elapsed += std::max(0.0f, unscaledSeconds);
    // Grants the reward once, when the full length has played: at a length of 15, a tick from 14.9
    // to 15.1 earns it. The advert stays on screen until CloseScreen.
    if (screen_->unit != AdUnit::RewardedVideo || screen_->rewardEarned || screen_->elapsed < screen_->length) return;
    screen_->rewardEarned = true;
    ++rewards_;
    AdPlacementReward reward;
    reward.placement = screen_->placement;
    // The setting picks one of two moments for the reward event; CloseScreen tests the same
    // setting the other way round, so it is raised once.
    const bool now = !settings_.rewardAfterClose;
    worker_.Post(0, [this, reward, now] {
        onRewardedVideoEnded.Raise();
        if (now) onRewardedVideoRewarded.Raise(reward);
    });
}

// Returns false when nothing is showing or the advert may not be closed yet. A success frees the
// screen at once, while the events follow from the worker.
bool AdNetwork::CloseScreen() {
    if (!screen_ || !screen_->Closable()) return false;
    // The copy keeps the unit, placement and reward flag after the screen is reset.
    Screen closed = *screen_;
    screen_.reset();
    if (closed.unit == AdUnit::Interstitial) {
        worker_.Post(0, [this] { onInterstitialClosed.Raise(); });
        return true;
    }
    AdPlacementReward reward;
    reward.placement = closed.placement;
    // A video closed before its reward was earned raises the closed event alone.
    const bool late = closed.rewardEarned && settings_.rewardAfterClose;
    worker_.Post(0, [this, reward, late] {
        onRewardedVideoClosed.Raise();
        if (late) onRewardedVideoRewarded.Raise(reward);
    });
    return true;
}

}  // namespace engine
