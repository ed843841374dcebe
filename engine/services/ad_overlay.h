#pragma once
// What the ad network shows in the game window, drawn on the interface canvas: the full-screen
// advert (a house advert picture, its countdown and the close control) and the banner strip. The
// views are authored templates (settings/ad_network.json names them); the services system creates
// them while the network shows something and removes them after. A click on the close control goes
// through the same pointer input as every control, so a scripted click closes an advert headless.
#include <string>

#include "engine/content/fields.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/services/ad_network.h"

namespace engine {

class Button;
class Image;
class RectTransform;
class Text;

class AdOverlayView : public Component {
public:
    // "picture", "countdown", "timer", "close", "status", "rewardedText", "earnedText"
    void Reflect(Fields& f) override;

    Ref<RectTransform> picture;  // the house advert creative is placed in here
    Ref<Text> countdown;         // whole seconds left
    Ref<Image> timer;            // filled radially with the time left
    Ref<Button> close;           // shown once the advert can be closed
    Ref<Text> status;            // what a rewarded video pays and when
    std::string rewardedText = "Reward in {s} s";  // {s}: seconds left
    std::string earnedText = "Reward earned";

    // Sends clicks on the close control to `network`.
    void Attach(AdNetwork& network);
    // Follows the advert's countdown.
    void Refresh(const AdNetwork::Screen& screen);

protected:
    void OnDestroy() override;

private:
    AdNetwork* network_ = nullptr;
    EventToken clickToken_ = 0;
};

class AdBannerView : public Component {
public:
    void Reflect(Fields& f) override;  // "creative"
    Ref<RectTransform> creative;       // the banner creative is placed in here

    // Puts the strip at the top or the bottom of the screen, keeping its height.
    void Place(BannerPosition position);
};

}  // namespace engine
