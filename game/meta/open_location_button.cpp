/*
 * Runs the button that leads from the start screen to the meta scene. OnEnable hides the tutorial
 * overlay, finds the current location and calls UpdateUI, which compares the completed levels with
 * the opening level and sets the lock, look and label. OpenLocation relies on that lock, moves the
 * build tutorial from 0 to 1 and loads the scene on top of the present one. The saved tutorial
 * value is shared with the heroine's controller, which reads it when she starts.
 */
#include "game/meta/open_location_button.h"

#include "engine/content/handlers.h"
#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/core/game_settings.h"
#include "game/core/game_settings_manager.h"
#include "game/core/saves/saves.h"
#include "game/core/scheduling.h"
#include "game/meta/location_manager.h"
#include "game/meta/location_notification.h"
#include "game/meta/meta_game_controller.h"
#include "game/meta/meta_helpers.h"
#include "game/ui/ui.h"

namespace game {

ENGINE_REGISTER_COMPONENT(OpenLocationButton);
ENGINE_REGISTER_HANDLERS(OpenLocationButton, {"OpenLocation", &OpenLocationButton::OpenLocation},
                         {"OpenRoom", &OpenLocationButton::OpenRoom});

void OpenLocationButton::Reflect(engine::Fields& f) {
    f("_mapManager", _mapManager)("_loadScene", _loadScene)("_labelBtn", _labelBtn)("_fadeImage", _fadeImage)(
        "_fingerRoot", _fingerRoot)("_tutorialGame", _tutorialGame)("_fingerImage", _fingerImage)(
        "_spriteMeta", _spriteMeta)("_buttonLocation", _buttonLocation);
}

int OpenLocationButton::LevelOpenMeta() {
    if (auto* settings = GameSettingsManager::Instance())
        if (GameSettings* s = settings->GetGameSettings()) return s->_levelOpenMeta;
    // Without a settings manager or settings object, the default written in GameSettings applies,
    // so the threshold is defined in one place.
    return GameSettings{}._levelOpenMeta;
}

void OpenLocationButton::Awake() {
    _locationNotification.Reset(GetComponent<LocationNotification>());
    // A button set in the authored data wins; the one on this entity is just the fallback.
    if (!_buttonLocation) _buttonLocation.Reset(GetComponent<engine::Button>());
    if (_buttonLocation) Listen(_buttonLocation->onClick, &OpenLocationButton::OpenLocation);
}

void OpenLocationButton::OnEnable() {
    // The overlay is hidden before UpdateUI runs, because UpdateUI may show it again. In the
    // opposite order the tutorial would vanish as soon as it appeared.
    if (_fadeImage) _fadeImage->GetEntity().SetActive(false);
    meta::SetActive(_fingerRoot, false);
    if (_fingerImage) _fingerImage->GetEntity().SetActive(false);
    if (!_mapManager)
        if (engine::World* w = engine::World::Current()) _mapManager.Reset(w->FindObjectOfType<LocationManager>(true));
    if (_mapManager) {
        _location = _mapManager->GetCurrentLocation();
        if (_locationNotification) _locationNotification->SetLocationManager(_mapManager.Get());
    }
    UpdateUI();
}

void OpenLocationButton::UpdateUI() {
    engine::Transform* parent = GetTransform().Parent();
    // Under an inactive parent nothing is refreshed: lock, label and badge keep their earlier
    // state until a later call.
    if (parent && !parent->GetEntity().ActiveInHierarchy()) return;
    const int open = LevelOpenMeta();
    // With an opening level of 3, values 0 to 2 keep the button locked and the label shows 4; a
    // value of 3 unlocks it.
    if (Saves::LevelComplete().Value() < open) {
        _isLocked = true;
        if (_buttonLocation) _buttonLocation->interactable = false;
        if (_buttonLocation && _spriteMeta.size() > 1)
            if (auto* image = _buttonLocation->GetComponent<engine::Image>()) image->sprite = _spriteMeta[1];
        if (_labelBtn) _labelBtn->text = "通过关卡 " + std::to_string(open + 1);
    } else {
        // The first-visit hint needs both a tutorial value of 0 and a fade image; without the
        // image, the finger is not shown either.
        if (Saves::BuildTutorial().Value() == 0 && _fadeImage) {
            engine::Color from = _fadeImage->color;
            StartRoutine(FadeImageTo(_fadeImage, from, {0, 0, 0, 0.6f}, TIME_DELAY_ALPHA, TIME_DURATION_ALPHA));
            _fadeImage->GetEntity().SetActive(true);
            meta::SetActive(_fingerRoot, true);
            meta::SetActive(_tutorialGame, false);
            // The timer gets its own copy of the reference instead of `this`, and tests it again
            // on firing, since the screen may be gone after the 0.7 second delay.
            engine::Ref<engine::Image> finger = _fingerImage;
            FunctionTimer::Create([finger] {
                if (finger) finger->GetEntity().SetActive(true);
            }, FINGER_DELAY, "CloseMeta");
        }
        _isLocked = false;
        if (_buttonLocation) _buttonLocation->interactable = true;
        if (_buttonLocation && !_spriteMeta.empty())
            if (auto* image = _buttonLocation->GetComponent<engine::Image>()) image->sprite = _spriteMeta[0];
        if (_labelBtn) _labelBtn->text = "房间";
    }
    // Comes last so that the badge receives the lock state just decided.
    if (_locationNotification) _locationNotification->Init(_isLocked);
}

void OpenLocationButton::OpenLocation() {
    if (_isLocked) return;
    engine::World* world = engine::World::Current();
    // A second press while the meta scene loads or is up changes nothing.
    if (!world || world->GetSceneByBuildIndex(int(_loadScene)) || (_loading && !_loading->isDone)) return;
    engine::Log::Line("OpenLocation");
    // Set before the load, so that the heroine's Start in the new scene finds 1 and raises the
    // walk hint. Later tutorial values are left as they are.
    if (Saves::BuildTutorial().Value() == 0) Saves::BuildTutorial().SetValue(1);
    // The operation is kept because the scene may not be found by its index until loading is done;
    // the guard above uses it to ignore presses in between.
    _loading = world->LoadSceneAsync(int(_loadScene), engine::LoadSceneMode::Additive);
    if (UI* ui = UI::Instance()) ui->CreateSinglePanel(PanelId::Fade, _location ? std::make_shared<DataProvider>(_location) : nullptr);
}

void OpenLocationButton::OpenRoom() { meta::OpenLocationPanel(_location); }

}  // namespace game
