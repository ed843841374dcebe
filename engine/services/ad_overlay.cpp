/*
 * Carries the network's state to the interface controls and a click back to it. Attach ties the
 * close control to CloseScreen, Refresh copies a Screen into the controls without keeping any time
 * itself, and OnDestroy undoes the tie. The banner view only anchors its strip to a screen edge.
 */
#include "engine/services/ad_overlay.h"

#include <cmath>

#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(AdOverlayView);
ENGINE_REGISTER_COMPONENT(AdBannerView);

void AdOverlayView::Reflect(Fields& f) {
    f("picture", picture)("countdown", countdown)("timer", timer)("close", close)("status", status);
    f("rewardedText", rewardedText)("earnedText", earnedText);
}

void AdOverlayView::Attach(AdNetwork& network) {
    network_ = &network;
    // The handler reads network_ at the time of the click, so a second Attach just changes the
    // pointer and does not subscribe twice.
    if (Button* b = close.Get(); b && !clickToken_)
        clickToken_ = b->onClick.Subscribe([this] {
            if (network_) network_->CloseScreen();
        });
}

void AdOverlayView::OnDestroy() {
    // The handler captures this view, so it must be removed before the view goes; token 0 means
    // nothing is subscribed.
    if (Button* b = close.Get(); b && clickToken_) b->onClick.Unsubscribe(clickToken_);
    clickToken_ = 0;
    network_ = nullptr;
}

void AdOverlayView::Refresh(const AdNetwork::Screen& screen) {
    const float left = screen.SecondsLeft();
    const bool counting = left > 0;
    if (Text* t = countdown.Get()) {
        t->GetEntity().SetActive(counting);
        // Rounding up shows 3 for 2.1 seconds left and keeps 1 until the countdown is really over.
        t->text = std::to_string(int(std::ceil(left)));
    }
    if (Image* i = timer.Get()) {
        i->GetEntity().SetActive(counting);
        // A length of 0 is allowed by the settings, so the division is guarded.
        i->fillAmount = screen.length > 0 ? left / screen.length : 0;
    }
    if (Button* b = close.Get()) b->GetEntity().SetActive(screen.Closable());
    if (Text* s = status.Get()) {
        const bool rewarded = screen.unit == AdUnit::RewardedVideo;
        s->GetEntity().SetActive(rewarded);
        // Works on a copy, so the authored text keeps its {s} for the next refresh. Only the first
        // {s} is replaced.
        std::string text = screen.rewardEarned ? earnedText : rewardedText;
        if (auto at = text.find("{s}"); at != std::string::npos)
            text.replace(at, 3, std::to_string(int(std::ceil(left))));
        s->text = text;
    }
}

void AdBannerView::Reflect(Fields& f) { f("creative", creative); }

void AdBannerView::Place(BannerPosition position) {
    auto* rt = GetEntity().GetComponent<RectTransform>();
    if (!rt) return;
    // Both anchors and the pivot take the same y, and the offset becomes 0, so the strip lies
    // flush with its edge without being stretched vertically. The x values stay as authored.
    const float y = position == BannerPosition::Top ? 1.0f : 0.0f;
    rt->SetAnchorMin({rt->AnchorMin().x, y});
    rt->SetAnchorMax({rt->AnchorMax().x, y});
    rt->SetPivot({rt->Pivot().x, y});
    rt->SetAnchoredPosition({rt->AnchoredPosition().x, 0});
}

}  // namespace engine
