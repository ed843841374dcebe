/*
 * Keeps a map of location buttons in step with the save files. SetData opens or locks the buttons
 * and then starts ShowRoutine for the requested location, which writes a first record if there is
 * none, plays the unlock wait and opens the location panel. Whether a button is locked is not
 * stored but asked from the serializer, so writing the record is what unlocks it; Locked and
 * Unlocked change just the appearance and whether it can be pressed.
 */
#include "game/meta/room_controller.h"

#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/core/enums.h"
#include "game/core/saves/serializer.h"
#include "game/meta/meta_helpers.h"
#include "game/ui/ui.h"

namespace game {

ENGINE_REGISTER_COMPONENT(LocationButton);
ENGINE_REGISTER_COMPONENT(RoomController);

// ---- a location's button -------------------------------------------------------------------

void LocationButton::Reflect(engine::Fields& f) {
    f("_location", _location)("_isOpen", _isOpen)("_button", _button)("_lockIcon", _lockIcon)("_icon", _icon);
}

void LocationButton::Awake() {
    if (!_button) _button.Reset(GetComponent<engine::Button>());
    if (_icon && _location && _location->MapIcon()) _icon->sprite = _location->MapIcon();
}

// A button without a location counts as locked, which also avoids asking for the id of nothing.
bool LocationButton::IsLocked() const { return !_location || !Serializer::IsFileExist(_location->Id()); }

void LocationButton::Locked() {
    if (_lockIcon) _lockIcon->SetActive(true);
    if (_icon) _icon->color = {0.45f, 0.45f, 0.5f, 1};
    if (_button) _button->interactable = false;
}

void LocationButton::Unlocked() {
    if (_lockIcon) _lockIcon->SetActive(false);
    if (_icon) _icon->color = {1, 1, 1, 1};
    if (_button) _button->interactable = true;
}

// The open look appears at once; the wait that follows gives the caller a moment to show it before
// going on.
engine::Routine LocationButton::Unlock() {
    Unlocked();
    engine::WaitForSeconds wait{UNLOCK_DURATION};
    co_await wait;
}

engine::Routine LocationButton::UnlockAnimation() {
    engine::WaitForSeconds wait{UNLOCK_ANIMATION_DURATION};
    co_await wait;
}

void LocationButton::SetClick(std::function<void()> onClick) {
    // The old subscription is dropped first, so one press runs one handler. An empty function
    // leaves the button with none.
    _click.Reset();
    if (_button && onClick) _click = _button->onClick.Listen(std::move(onClick));
}

// ---- the map -------------------------------------------------------------------------------

void RoomController::Reflect(engine::Fields& f) { f("_locationButtons", _locationButtons); }

void RoomController::Openlocation(const std::shared_ptr<const Location>& location) { meta::OpenLocationPanel(location); }

void RoomController::SetData(const DataPtr& data) {
    // Missing data ends as a null location: the buttons are still refreshed, and the error is
    // logged at the end.
    auto location = data ? data->GetData<std::shared_ptr<const Location>>() : nullptr;
    for (auto& button : _locationButtons) {
        if (!button) continue;
        // An authored open flag is enough by itself, even before the location has a save file.
        if (!button->IsLocked() || button->IsOpen()) {
            button->Unlocked();
            // The handler holds its own shared pointer, so the location stays alive as long as the
            // handler does.
            auto target = button->GetLocation();
            button->SetClick([this, target] { Openlocation(target); });
        } else {
            button->Locked();
        }
    }
    if (location) OnShowLocation(location);
    else engine::Log::Error("Location doesn't exist");
}

void RoomController::OnShowLocation(std::shared_ptr<const Location> location) {
    // Not stopping an earlier show: it may be the one asking, from inside, to show again.
    StartRoutine(ShowRoutine(std::move(location)));
}

// The location is taken by value because the routine outlives the call; a reference could dangle
// after the first wait.
engine::Routine RoomController::ShowRoutine(std::shared_ptr<const Location> location) {
    LocationButton* button = nullptr;
    for (auto& b : _locationButtons)
        if (b && b->GetLocation() && b->GetLocation()->Id() == location->Id()) button = b.Get();
    // A location with no button on this map sends the player to the start panel, and no record is
    // written.
    if (!button) {
        if (UI* ui = UI::Instance()) ui->Open(PanelId::StartPanel);
        co_return;
    }
    if (!location_rules::Load(*location)) {
        // Shown for the first time: writing its record unlocks it.
        location_rules::Save(location_rules::FreshRecord(*location));
        // SetData gave no handler to a locked button, so without this the newly unlocked one would
        // accept presses and do nothing.
        button->SetClick([this, location] { Openlocation(location); });
        // The map may be closed during the one-second wait, so the button is held by a reference
        // that is tested afterwards instead of by the raw pointer.
        engine::Ref<LocationButton> kept(button);
        engine::Routine unlock = button->Unlock();
        co_await unlock;
        if (kept && !kept->IsOpen()) Openlocation(location);
    }
    // A record written meanwhile by a build is newer than anything this routine holds.
    if (!Serializer::IsFileExist(location->Id())) location_rules::Save(location_rules::FreshRecord(*location));
}

}  // namespace game
