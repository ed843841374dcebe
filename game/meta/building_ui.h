#pragma once
// Small helpers of the meta world: the walk hint, labels that face the camera, a progress bar of
// building levels, and the per-building record of when it was last finished.
#include <functional>

#include "engine/content/curve.h"
#include "engine/core/component.h"
#include "game/core/saves/save_records.h"

namespace engine {
class Camera;
class Image;
class RectTransform;
}  // namespace engine

namespace game {

class Builnding;

// The walk hint: shown while the meta controller asks for it.
class TutorialMove : public engine::Component {
public:
    void Reflect(engine::Fields& f) override { f("_tutorialmMove", _tutorialmMove); }

protected:
    void Start() override;

private:
    void Show() { SetShown(true); }
    void HideHint() { SetShown(false); }
    void SetShown(bool shown);

    engine::Ref<engine::Entity> _tutorialmMove;
};

// A world-space label that keeps facing the camera.
class WorldBuildingUI : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;  // "_isLookAtCamera", "_camera"

protected:
    void Start() override;
    void LateUpdate() override;

private:
    bool _isLookAtCamera = true;
    engine::Ref<engine::Camera> _camera;
};

// A fill bar of building levels.
class BuildingProgressBar : public engine::Component {
public:
    // "_fillImage", "_fillCurve", "_rectTransform", "_from", "_to", "_target", "_duration", "_delay",
    // "_totalLevels", "_currentLevel"
    void Reflect(engine::Fields& f) override;

    void Init(int total, int current);
    // Fill = (current - 1) / (total - 1).
    void UpdateProgress(int total, int current, int canBuildUpTo);
    // Fill = v / _target.
    void SetFill(float v);
    // Over _duration seconds the fill follows from + curve(t) * (to - from); then the callback.
    engine::Routine FillRoutine(float from, float to, std::function<void()> callback);
    float Fill() const;

private:
    engine::Ref<engine::Image> _fillImage;
    engine::AnimationCurve _fillCurve;
    engine::Ref<engine::RectTransform> _rectTransform;
    int _from = 0, _to = 0, _target = 1;
    float _duration = 0.5f;
    float _delay = 0;
    int _totalLevels = 0, _currentLevel = 0;
};

// Remembers, per building, when it was last seen finished (saved under its scene name).
class BuildingController : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;  // "_worldBuilding", "_builnding", "_isComplete", "_isFull"

    engine::Entity* WorldBuilding() const { return _worldBuilding.Get(); }
    WorldBuildingUI* GetWorldBuildingUI() const { return _worldBuildingUI.Get(); }
    const BuildingSaveData& SaveData() const { return _saveData; }
    void Build();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    engine::Ref<engine::Entity> _worldBuilding;
    BuildingSaveData _saveData;
    engine::Ref<Builnding> _builnding;
    engine::Ref<WorldBuildingUI> _worldBuildingUI;
    bool _isComplete = false;
    bool _isFull = false;
};

}  // namespace game
