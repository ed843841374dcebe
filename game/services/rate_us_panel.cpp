/*
 * Runs the rating panel: a star lights the images and unlocks the confirm control, and the panel
 * is left by a delayed close, the store page or the back button. Each click handler tests
 * Closing() first, so clicks during the delay neither change the stars nor leave the panel a
 * second time.
 */
#include "game/services/rate_us_panel.h"

#include <algorithm>

#include "engine/content/handlers.h"
#include "engine/content/registry.h"
#include "engine/platform/browser.h"
#include "game/core/game_settings_manager.h"
#include "game/ui/ui.h"

namespace game {

ENGINE_REGISTER_COMPONENT(RateUsPanel);
ENGINE_REGISTER_HANDLERS(RateUsPanel, {"OnClickLittleStars", &RateUsPanel::OnClickLittleStars},
                         {"GoURL", &RateUsPanel::GoURL}, {"OnClickBack", &RateUsPanel::OnClickBack});
ENGINE_REGISTER_COMPONENT(RateStarButton);

void RateUsPanel::Reflect(engine::Fields& f) {
    f("_window", _window)("_googlePlayUrl", _googlePlayUrl)("_imagesStar", _imagesStar)("_whiteSprite", _whiteSprite)(
        "_alphaBtn", _alphaBtn);
}

void RateUsPanel::OnClickStart(int count) {
    if (Closing()) return;
    // Keeps the loop inside the list: with five images, 7 lights five and 0 or less lights none.
    const int lit = std::clamp(count, 0, int(_imagesStar.size()));
    for (int i = 0; i < lit; ++i)
        if (_imagesStar[i]) _imagesStar[i]->sprite = _whiteSprite;
    if (_alphaBtn) {
        _alphaBtn->alpha = 1;
        _alphaBtn->interactable = true;
        _alphaBtn->blocksRaycasts = true;
    }
}

void RateUsPanel::OnClickLittleStars() {
    if (Closing()) return;
    _close = StartRoutine(CloseAfterDelay());
}

engine::Routine RateUsPanel::CloseAfterDelay() {
    co_await engine::WaitForSeconds{DELAY_CLOSE};
    // Emptied before leaving, so that Closing() is false when the panel is shown again.
    _close = {};
    Leave(true);
}

void RateUsPanel::GoURL() {
    if (Closing()) return;
    // The store page is a game setting; a panel may still name its own.
    std::string url = _googlePlayUrl;
    // The panel's own address wins; if none is found, the panel is left without opening a page.
    if (url.empty())
        if (auto* manager = GameSettingsManager::Instance())
            if (auto* settings = manager->GetGameSettings()) url = settings->_storeUrl;
    if (!url.empty()) engine::Browser::OpenUrl(url);
    Leave(false);
}

void RateUsPanel::OnClickBack() {
    if (Closing()) return;
    Leave(true);
}

void RateUsPanel::Leave(bool hide) {
    if (UI* ui = UI::Instance()) ui->Back();
    if (hide) GetEntity().SetActive(false);
}

void RateStarButton::Reflect(engine::Fields& f) {
    ButtonClickHandler::Reflect(f);
    f("_count", _count);
}

void RateStarButton::ClickHandler() {
    if (auto* panel = GetComponentInParent<RateUsPanel>()) panel->OnClickStart(_count);
}

}  // namespace game
