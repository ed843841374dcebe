/*
 * Runs the location screen: it remembers the location that arrives as panel data, has the world
 * loader put up that location's world, and swaps buttons once the location is finished.
 * GoToNextLocation first moves the save forward through LocationManager, then opens the panel
 * again with the new location as its data. Leaving goes through LeaveMetaGame, whose
 * OnCloseMetaGame event comes back here to switch the level's light, camera and input on again and
 * to destroy the world and this screen.
 */
#include "game/meta/location_controller.h"

#include "engine/content/handlers.h"
#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/core/world.h"
#include "engine/ui/event_system.h"
#include "engine/ui/text.h"
#include "game/core/enums.h"
#include "game/core/flow/game_manager.h"
#include "game/core/game_events.h"
#include "game/core/saves/saves.h"
#include "game/meta/location_component.h"
#include "game/meta/location_manager.h"
#include "game/meta/location_world_loader.h"
#include "game/meta/meta_exits.h"
#include "game/meta/meta_helpers.h"
#include "game/services/events_analytics.h"
#include "game/ui/ui.h"

namespace game {

ENGINE_REGISTER_COMPONENT(LocationController);
ENGINE_REGISTER_HANDLERS(LocationController, {"ShowNextLocation", &LocationController::ShowNextLocation},
                         {"ShowNextBuildLocation", &LocationController::ShowNextBuildLocation},
                         {"GoToNextLocation", &LocationController::GoToNextLocation},
                         {"CloseMeta", &LocationController::CloseMeta});

void LocationController::Reflect(engine::Fields& f) {
    f("_locationManager", _locationManager)("_backButton", _backButton)("_nextLocationButton", _nextLocationButton)(
        "_nextLevelButton", _nextLevelButton)("_coinText", _coinText);
}

void LocationController::Awake() { ClaimInstance(this); }

void LocationController::OnEnable() {
    Saves::LocationBuildOpen().SetValue(1);
    Listen(GameEvents::OnCloseMetaGame, &LocationController::OnCloseMetaGame);
    Listen(GameEvents::OnOpenMeta, &LocationController::OnOpenMeta);
    Listen(Saves::SoftCurrency().OnChanged, &LocationController::OnBalanceChanged);
    // The subscription above reports later changes, so the present balance is written once by
    // hand; 250 coins give the coin sprite followed by 250.
    OnBalanceChanged(Saves::SoftCurrency().Value());
    meta::SetActive(_nextLocationButton, false);
    meta::SetActive(_nextLevelButton, false);
}

void LocationController::OnOpenMeta() { meta::SetActive(_backButton, false); }

void LocationController::OnBalanceChanged(int balance) {
    if (_coinText) _coinText->text = "<sprite name=\"coin\"> " + std::to_string(balance);
}

LocationComponent* LocationController::World() const {
    // With a loader present its answer is final, even when it has no world up; the search serves
    // scenes without a loader.
    if (auto* loader = LocationWorldLoader::Instance()) return loader->CurrentWorld();
    engine::World* w = engine::World::Current();
    return w ? w->FindObjectOfType<LocationComponent>() : nullptr;
}

void LocationController::SetData(const DataPtr& data) {
    // Null data leaves the present location and buttons as they are, whereas data that yields a
    // null Location clears _location and stops before the world changes.
    if (!data) return;
    _location = data->GetData<std::shared_ptr<const Location>>();
    if (!_location) return;
    meta::SetActive(_nextLocationButton, false);
    meta::SetActive(_nextLevelButton, false);
    if (auto* loader = LocationWorldLoader::Instance()) loader->Show(_location);
}

void LocationController::ShowNextLocation() {
    if (_locationManager) meta::OpenLocationPanel(_locationManager->GetCurrentLocation());
}

void LocationController::ShowNextBuildLocation() {
    if (!_locationManager) return;
    // Counts from the shown location, not the saved one, because GoToNextLocation has already
    // moved the save: with A shown and B just saved, the location after A is B, while counting
    // from the save would skip to C.
    const std::string shown = _location ? _location->Id() : _locationManager->GetCurrentLocationId();
    if (auto next = _locationManager->GetNextLocation(shown)) meta::OpenLocationPanel(next);
}

void LocationController::OnCompleteLocation() {
    meta::SetActive(_backButton, false);
    if (_locationManager) _locationManager->GetNextLocationSave();
}

void LocationController::ShowLocationComplete(bool nextLocationAvailable) {
    meta::SetActive(_nextLocationButton, nextLocationAvailable);
    meta::SetActive(_nextLevelButton, !nextLocationAvailable);
}

void LocationController::GoToNextLocation() {
    meta::SetActive(_nextLocationButton, false);
    OnCompleteLocation();
    ShowNextBuildLocation();
}

void LocationController::CloseMeta() { LeaveMetaGame(SceneName::Location); }

void LocationController::OnCloseMetaGame() {
    if (IsDestroyRequested()) return;  // a second close in the same frame
    GameManager* gm = GameManager::Instance();
    // MetaGameController::Start sets BuildingComplete to 0, so the number sent here covers this
    // visit.
    if (EventsAnalytics* analytics = EventsAnalytics::Instance())
        analytics->AnalyticsEventBuildingExit(gm ? gm->BuildingComplete : 0);
    if (gm) {
        if (engine::Entity* light = gm->DirectionLight()) light->SetActive(true);
        if (engine::Entity* camera = gm->FollowCamera()) camera->SetActive(true);
        if (engine::EventSystem* input = gm->EventSystem()) input->SetEnabled(true);
    }
    if (LocationComponent* world = World()) engine::Destroy(&world->GetEntity());
    if (UI* ui = UI::Instance()) ui->Open(PanelId::StartPanel);
    engine::Destroy(&GetEntity());
}

}  // namespace game
