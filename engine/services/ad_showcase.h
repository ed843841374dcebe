#pragma once
// Shows the ad network's adverts without the game around them, for authors of house adverts and
// for checking the overlay in a window: `--scene scenes/ad_showcase.json`. It starts the network,
// shows one advert of `unit` as soon as one has loaded (again after each close when `repeat`),
// and keeps a banner at `bannerPosition` when `banner` is set.
#include <string>

#include "engine/core/component.h"
#include "engine/services/ad_network.h"

namespace engine {

class AdShowcase : public Component {
public:
    void Reflect(Fields& f) override;  // "unit", "placement", "repeat", "banner", "bannerPosition"
    AdUnit unit = AdUnit::RewardedVideo;
    std::string placement = "showcase";
    bool repeat = true;
    bool banner = true;
    BannerPosition bannerPosition = BannerPosition::Bottom;

protected:
    void Start() override;
    void Update() override;

private:
    bool shown_ = false;
};

}  // namespace engine
