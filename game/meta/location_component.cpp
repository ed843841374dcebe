/*
 * Keeps the save record, the pieces standing in the world and the build button in step. Loading
 * replays the record's entries. Building starts when the meta controller reports a name, goes
 * through the button's select and build events, and leads to a delayed UpdateUI, which opens the
 * next level or finishes the location. _entities remembers the pieces of each build under its
 * EntityKey so that levels can hide earlier ones. LoadData has to run before a build is saved,
 * because SaveLocation writes the whole record from memory.
 */
#include "game/meta/location_component.h"

#include <algorithm>

#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/render/particle_system.h"
#include "game/core/saves/saves.h"
#include "game/core/saves/serializer.h"
#include "game/core/scheduling.h"
#include "game/meta/build_button.h"
#include "game/meta/building_component.h"
#include "game/meta/location_controller.h"
#include "game/meta/meta_game_controller.h"

namespace game {

ENGINE_REGISTER_COMPONENT(LocationComponent);

namespace {
constexpr const char* kTimerName = "CloseMeta";
}

void LocationComponent::Reflect(engine::Fields& f) {
    f("_isStartDebug", _isStartDebug)("_isStartClearSave", _isStartClearSave)("_canvas", _canvas)(
        "_buttonGroup", _buttonGroup)("_buildButton", _buildButton)("_parent", _parent)(
        "_buildingComponents", _buildingComponents)("_location", _location)("_completeFx", _completeFx);
}

void LocationComponent::Awake() {
    if (_buildingComponents.empty())
        for (BuildingComponent* b : GetEntity().GetComponentsInChildren<BuildingComponent>(true))
            _buildingComponents.emplace_back(b);
}

BuildingComponent* LocationComponent::FindBuilding(const std::string& name) const {
    for (const auto& b : _buildingComponents)
        if (b && b->GetEntity().Name() == name) return b.Get();
    return nullptr;
}

void LocationComponent::Start() {
    if (!_location) {
        engine::Log::Error("location world \"" + GetEntity().Name() + "\" has no location");
        return;
    }
    // Deleting comes before LoadData, which then falls back to the fresh record.
    if (_isStartClearSave) Serializer::Delete(_location->Id());
    for (const LocationLevel& level : _location->Levels()) ActivateLevel(level);
    // Without this flag Start leaves _saveData unloaded until LoadData is called from elsewhere.
    if (_isStartDebug) {
        LoadData();
        UpdateUI(true);
    }
    HideBuildButton();
    if (auto* meta = MetaGameController::Instance()) {
        Listen(meta->OnBuildMeta, &LocationComponent::BuildMetaBuilding);
        Listen(meta->OnBuildMetaExit, &LocationComponent::BuildMetaExitBuilding);
    }
}

void LocationComponent::OnDisable() { StopRoutine(_completeRoutine); }

void LocationComponent::OnDestroy() { FunctionTimer::StopAllTimersWithName(kTimerName); }

void LocationComponent::ActivateLevel(const LocationLevel& level) {
    for (const EntityData& data : level._entityData)
        for (const Entity& e : data._entities)
            if (BuildingComponent* b = FindBuilding(e.Name())) b->Active(float(data._cost), float(data._levelOpen));
}

// ---- save side -----------------------------------------------------------------------------

void LocationComponent::LoadData() {
    if (!_location) return;
    _saveData = location_rules::LoadOrFresh(*_location);
    // The loop runs over a copy, so it stays valid even if a call inside it changes _saveData.
    // Entries with no matching level or building are skipped here but stay in the record and are
    // written back by the next save.
    for (const EntitySaveData& entry : std::vector<EntitySaveData>(_saveData.Data)) {
        const LocationLevel* level = _location->FindLevel(entry.Level);
        if (!level) continue;
        auto it = std::find_if(level->_entityData.begin(), level->_entityData.end(),
                               [&](const EntityData& d) { return d._id == entry.EntityId; });
        if (it != level->_entityData.end()) LoadEntry(*it, *level);
    }
}

// Same steps as BuildEntities, but with Completed instead of Build and without saving, since the
// entry comes from the record.
void LocationComponent::LoadEntry(const EntityData& data, const LocationLevel& level) {
    std::vector<engine::Ref<BuildingComponent>> built;
    for (const Entity& e : data._entities) {
        BuildingComponent* b = FindBuilding(e.Name());
        if (!b) continue;
        if (const EntityHideObject* hide = e.EntityObjectHide())
            BuildingComponent::HideObject(hide->_entityHide, hide->_objectHideName);
        b->Completed();
        built.emplace_back(b);
    }
    // Level 1 with building 2 is stored under 12, the number a _hideEntityData entry uses to name
    // it. HideLevelData finds only builds stored so far, so the order of the record's entries
    // matters.
    _entities[location_rules::EntityKey(level._level, data._id)] = std::move(built);
    HideLevelData(level);
}

void LocationComponent::HideLevelData(const LocationLevel& level) {
    for (const HideEntityData& hide : level._hideEntityData) {
        auto it = _entities.find(hide._level);
        if (it == _entities.end()) continue;
        for (auto& b : it->second)
            if (b) b->GetEntity().SetActive(false);
    }
}

void LocationComponent::AddData(int level, int entityId) { _saveData.Data.push_back({level, entityId, 0}); }

void LocationComponent::SaveLocation() {
    if (!_location) return;
    // Save takes the file name from this field, so it is set first.
    _saveData.Id = _location->Id();
    location_rules::Save(_saveData);
}

int LocationComponent::GetCurrentLevel() const { return location_rules::CurrentLevel(_saveData); }

const LocationLevel* LocationComponent::GetNextLevel(int current) const {
    return _location ? location_rules::NextLevel(*_location, current) : nullptr;
}

bool LocationComponent::IsCanBuildLastLevel() const {
    return _location && location_rules::IsCanBuildLastLevel(*_location, &_saveData);
}

bool LocationComponent::IsLocationComplete() const {
    return _location && location_rules::IsLocationComplete(*_location, _saveData);
}

// ---- build side ----------------------------------------------------------------------------

void LocationComponent::BuildMetaBuilding(const std::string& name) {
    // Counted before the early return, so that enter and exit events stay paired: two entered and
    // one left gives 1, and the button stays.
    ++_countEventMeta;
    if (!_location) return;
    // Level numbers are tried from 0 up, so if a name occurs in several levels the lowest one is
    // offered.
    for (int i = 0; i < int(_location->Levels().size()); ++i) {
        const LocationLevel* level = _location->FindLevel(i);
        if (!level) continue;
        for (const EntityData& data : level->_entityData) {
            engine::Log::Line(data._name);
            if (data._name != name) continue;
            engine::Log::Line("GENERATE BUT");
            ShowBuildButton(data, *level);
            return;
        }
    }
}

void LocationComponent::ShowBuildButton(const EntityData& data, const LocationLevel& level) {
    BuildButtonComponent* button = _buildButton.Get();
    if (!button) return;
    // Drops the handlers of the previous offer; otherwise one press would call BuildEntities
    // twice.
    _buttonEvents.Clear();
    engine::Log::Line("TEST");
    // The amount is the part of the cost the player's currency covers: 30 owned of 50 gives 30, 80
    // owned gives 50.
    const int amount = std::min(Saves::SoftCurrency().Value(), data._cost);
    button->SetId(data._id);
    button->SetLocationLevel(&level);
    button->SetCost(data._cost);
    for (const Entity& e : data._entities)
        if (BuildingComponent* b = FindBuilding(e.Name())) b->Active(float(data._cost), float(data._levelOpen));
    button->OnButtonActivated();
    _buttonEvents.Add(button->OnSelected, this, &LocationComponent::SelectEntity);
    _buttonEvents.Add(button->OnBuild, this, &LocationComponent::BuildEntities);
    _buttonEvents.Add(button->OnBuildPart, [](int, const LocationLevel*) {});
    button->ToChekedBuy(amount);
    button->SetPremium(false);
    button->Show();
}

void LocationComponent::HideBuildButton() {
    if (_buildButton) _buildButton->Hide();
}

void LocationComponent::BuildMetaExitBuilding(const std::string&) {
    --_countEventMeta;
    engine::Log::Line(std::to_string(_countEventMeta));
    if (_countEventMeta <= 0) HideBuildButton();
}

// OnBuild carries no building, so the choice is stored here and must be made before BuildEntities
// runs.
void LocationComponent::SelectEntity(int id, const LocationLevel* level) {
    _selectedEntityButtonId = id;
    _selectedEntityButtonLevel = level;
}

void LocationComponent::BuildEntities(bool isFullBuild, bool) {
    _baseTutorial = false;
    _buttonEvents.Clear();
    const LocationLevel* level = _selectedEntityButtonLevel;
    if (!level) return;
    auto it = std::find_if(level->_entityData.begin(), level->_entityData.end(),
                           [&](const EntityData& d) { return d._id == _selectedEntityButtonId; });
    if (it == level->_entityData.end()) return;
    std::vector<engine::Ref<BuildingComponent>> built;
    for (const Entity& e : it->_entities) {
        BuildingComponent* b = FindBuilding(e.Name());
        if (!b) continue;
        if (const EntityHideObject* hide = e.EntityObjectHide())
            BuildingComponent::HideObject(hide->_entityHide, hide->_objectHideName);
        b->Build();
        built.emplace_back(b);
        engine::Log::Line(e.Name());
    }
    _entities[location_rules::EntityKey(level->_level, it->_id)] = std::move(built);
    HideLevelData(*level);
    // A build that is not full stands in the world but is not recorded, so the next load does not
    // bring it back. The entry is added before the timer starts, so UpdateUI sees it.
    if (isFullBuild) {
        AddData(level->_level, it->_id);
        SaveLocation();
    }
    // The callback tests this reference before use, as the component may be gone when the delay
    // ends.
    engine::Ref<LocationComponent> self(this);
    FunctionTimer::Create([self] {
        if (self) self->UpdateUI(false);
    }, UPDATE_UI_DELAY, kTimerName);
}

void LocationComponent::UpdateUI(bool isStart) {
    if (!_location) return;
    // An existing next level wins over unbuilt buildings: with levels 0 and 1 and highest entry 0,
    // level 1 is activated. The pending flag matters only when no level follows; then one missing
    // building holds back completion.
    const LocationLevel* next = GetNextLevel(GetCurrentLevel());
    const bool pending = IsCanBuildLastLevel();
    // CompleteRoutine reads this to leave out the particles when the location was already complete
    // at load.
    _completeBuild = isStart;
    engine::Log::Line(std::string(next ? "True" : "False") + " build");
    if (next) {
        ActivateLevel(*next);
        return;
    }
    if (pending) return;
    HideBuildButton();
    if (Saves::LocationBuildComplete().Value() == 0) Saves::LocationBuildComplete().SetValue(1);
    if (IsLocationComplete()) {
        // UpdateUI can run again while the routine is waiting, so the earlier run is stopped to
        // avoid two.
        StopRoutine(_completeRoutine);
        _completeRoutine = StartRoutine(CompleteRoutine());
    }
}

engine::Routine LocationComponent::CompleteRoutine() {
    engine::Log::Line("LocationComplete: show particle");
    if (_completeFx && !_completeBuild) _completeFx->Play();
    // The controller is looked up a frame later; if there is none, the completion is not shown.
    co_await engine::NextFrame{};
    if (!_isNextLocationAvailable) {
        if (auto* controller = LocationController::Instance()) controller->ShowLocationComplete(false);
    } else {
        if (!_completeBuild) engine::Log::Line("LOCATION COMPLETE");
        if (auto* controller = LocationController::Instance()) controller->ShowLocationComplete(true);
    }
}

}  // namespace game
