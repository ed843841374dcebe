/*
 * Takes over from the level when the meta scene starts: it announces the opening, opens the
 * location panel, switches off the level's light, camera and input, and zeroes the building count.
 * LocationController::OnCloseMetaGame undoes the switching and reports that count. The fade
 * helpers share the handle _fade, so that one fade runs at a time.
 */
#include "game/meta/meta_game_controller.h"

#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "game/core/flow/game_manager.h"
#include "game/core/game_assets.h"
#include "game/core/game_events.h"
#include "game/services/events_analytics.h"
#include "game/ui/ui.h"

namespace game {

ENGINE_REGISTER_COMPONENT(MetaGameController);

void MetaGameController::Reflect(engine::Fields& f) { f("_fadeImage", _fadeImage)("_canvas", _canvas); }

void MetaGameController::Start() {
    if (UI* ui = UI::Instance()) {
        GameEvents::OnOpenMeta.Raise();
        ui->Open(PanelId::Location);
    }
    if (GameManager* gm = GameManager::Instance()) {
        // The level stays loaded underneath, dark and deaf.
        if (engine::Entity* light = gm->DirectionLight()) light->SetActive(false);
        if (engine::Entity* camera = gm->FollowCamera()) camera->SetActive(false);
        if (engine::EventSystem* input = gm->EventSystem()) input->SetEnabled(false);
        gm->BuildingComplete = 0;
    }
    if (EventsAnalytics* analytics = EventsAnalytics::Instance()) analytics->AnalyticsEventBuildingEnter();
    if (GameAssets::Instance() && _canvas) _canvas->renderMode = engine::RenderMode::ScreenSpaceCamera;
}

engine::Routine FadeImageTo(engine::Ref<engine::Image> image, engine::Color from, engine::Color target, float delay,
                            float duration) {
    engine::WaitForSeconds wait{delay};
    co_await wait;
    float t = 0;
    // The image is tested again after each wait, since it may be gone by then. With a duration of
    // 0.3 and frames of 0.12 the ratio runs 0.4, 0.8, 1.2, and the line after the loop sets the
    // exact target. A duration of 0 skips the loop and its division.
    while (image && t < duration) {
        t += engine::Time::DeltaTime();
        image->color = engine::Color::Lerp(from, target, t / duration);
        engine::EndOfFrame frame;
        co_await frame;
    }
    if (image) image->color = target;
}

void MetaGameController::ToFadeImage() {
    if (!_fadeImage) return;
    _fadeImage->GetEntity().SetActive(true);
    _fadeImage->color = {0, 0, 0, 0.01f};
    // Stops a fade still under way, which would otherwise write to the same colour as the new one.
    StopRoutine(_fade);
    _fade = StartRoutine(FadeImageTo(_fadeImage, {0, 0, 0, 0}, {0, 0, 0, 0.6f}, TIME_DELAY_ALPHA, TIME_DURATION_ALPHA));
}

void MetaGameController::HideFadeImage() {
    StopRoutine(_fade);
    if (_fadeImage) _fadeImage->GetEntity().SetActive(false);
}

void MetaGameController::SetLayerBuiildings(engine::Entity& root, int layer) { root.SetLayerRecursively(layer); }

}  // namespace game
