#pragma once
// The meta world's root: loads what the location's record says is built, offers the build button
// for the plot the heroine stands in, builds, records the build and opens what comes next.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "game/meta/location.h"

namespace engine {
class ParticleSystem;
}

namespace game {

class BuildButtonComponent;
class BuildingComponent;

class LocationComponent : public engine::Component {
public:
    // After a build, what comes next is opened this much later.
    static constexpr float UPDATE_UI_DELAY = 1.8f;

    void Reflect(engine::Fields& f) override;

    const Location* GetLocation() const { return _location.get(); }
    const std::shared_ptr<const Location>& LocationPtr() const { return _location; }
    const LocationSaveData& SaveData() const { return _saveData; }
    int CountBuildComplete() const { return _countBuildComplete; }
    int CountEventMeta() const { return _countEventMeta; }
    void SetNextLocationAvailable(bool available) { _isNextLocationAvailable = available; }
    BuildButtonComponent* BuildButton() const { return _buildButton.Get(); }
    // The building with this scene name; null when the world has none.
    BuildingComponent* FindBuilding(const std::string& name) const;

    // Save side.
    void LoadData();
    void AddData(int level, int entityId);
    void SaveLocation();
    int GetCurrentLevel() const;
    const LocationLevel* GetNextLevel(int current) const;
    bool IsCanBuildNextLevel(int current) const { return GetNextLevel(current) != nullptr; }
    bool IsCanBuildLastLevel() const;
    bool IsLocationComplete() const;

    // Build side.
    void BuildMetaBuilding(const std::string& name);
    void BuildMetaExitBuilding(const std::string& name);
    void SelectEntity(int id, const LocationLevel* level);
    void BuildEntities(bool isFullBuild, bool isAds);
    void UpdateUI(bool isStart);

protected:
    void Awake() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void ActivateLevel(const LocationLevel& level);
    void LoadEntry(const EntityData& data, const LocationLevel& level);
    void HideLevelData(const LocationLevel& level);
    void ShowBuildButton(const EntityData& data, const LocationLevel& level);
    void HideBuildButton();
    engine::Routine CompleteRoutine();

    bool _isStartDebug = true;
    bool _isStartClearSave = false;
    engine::Ref<engine::Entity> _canvas;
    engine::Ref<engine::Entity> _buttonGroup;
    engine::Ref<BuildButtonComponent> _buildButton;
    engine::Ref<engine::Entity> _parent;
    std::vector<engine::Ref<BuildingComponent>> _buildingComponents;
    std::shared_ptr<const Location> _location;
    engine::Ref<engine::ParticleSystem> _completeFx;

    LocationSaveData _saveData;
    std::map<int, std::vector<engine::Ref<BuildingComponent>>> _entities;
    int _selectedEntityButtonId = 0;
    const LocationLevel* _selectedEntityButtonLevel = nullptr;
    engine::RoutineHandle _completeRoutine;
    bool _isNextLocationAvailable = false;
    bool _completeBuild = false;
    bool _baseTutorial = false;
    int _countEventMeta = 0;
    int _countBuildComplete = 0;
    engine::Subscriptions _buttonEvents;
};

}  // namespace game
