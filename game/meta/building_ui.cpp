/*
 * Supplies the small helpers around buildings: a walk hint switched by two controller events, a
 * label turned with the camera, a progress bar, and a component that saves a building's record.
 * They work independently of each other. The bar can be set directly from level counts or animated
 * by FillRoutine, which goes through SetFill. The record is written when its component is
 * destroyed, and only for a finished building.
 */
#include "game/meta/building_ui.h"

#include <algorithm>

#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/core/saves/serializer.h"
#include "game/meta/building_state.h"
#include "game/meta/meta_game_controller.h"

namespace game {

ENGINE_REGISTER_COMPONENT(TutorialMove);
ENGINE_REGISTER_COMPONENT(WorldBuildingUI);
ENGINE_REGISTER_COMPONENT(BuildingProgressBar);
ENGINE_REGISTER_COMPONENT(BuildingController);

// ---- walk hint -----------------------------------------------------------------------------

void TutorialMove::Start() {
    // Subscribes only here, so a controller created after this Start is not picked up.
    if (auto* meta = MetaGameController::Instance()) {
        Listen(meta->OnActiveMoveTutorial, &TutorialMove::Show);
        Listen(meta->OnDeactiveMoveTutorial, &TutorialMove::HideHint);
    }
}

void TutorialMove::SetShown(bool shown) {
    if (_tutorialmMove && _tutorialmMove->ActiveSelf() != shown) _tutorialmMove->SetActive(shown);
}

// ---- labels facing the camera --------------------------------------------------------------

void WorldBuildingUI::Reflect(engine::Fields& f) {
    f("_isLookAtCamera", _isLookAtCamera)("_camera", _camera);
}

void WorldBuildingUI::Start() {
    if (!_camera) _camera.Reset(engine::Camera::Main());
}

void WorldBuildingUI::LateUpdate() {
    // The camera of the moment: the level's camera may have been the main one on the first frame.
    engine::Camera* camera = _camera.Get();
    // A camera that is gone or disabled is replaced by the current main one, and the local pointer
    // is updated in the same step for use below.
    if (!camera || !camera->IsActiveAndEnabled()) _camera.Reset(camera = engine::Camera::Main());
    if (!camera) return;
    // Copies the camera's rotation instead of aiming at its position, which keeps labels parallel
    // to the screen wherever they stand.
    if (_isLookAtCamera) GetTransform().SetRotation(camera->GetTransform().Rotation());
}

// ---- progress bar --------------------------------------------------------------------------

void BuildingProgressBar::Reflect(engine::Fields& f) {
    f("_fillImage", _fillImage)("_fillCurve", _fillCurve)("_rectTransform", _rectTransform)("_from", _from)("_to", _to)(
        "_target", _target)("_duration", _duration)("_delay", _delay)("_totalLevels", _totalLevels)(
        "_currentLevel", _currentLevel);
}

void BuildingProgressBar::Init(int total, int current) {
    _totalLevels = total;
    _currentLevel = current;
    UpdateProgress(total, current, current);
}

void BuildingProgressBar::UpdateProgress(int total, int current, int) {
    _totalLevels = total;
    _currentLevel = current;
    // The first level counts as no progress: of 5 levels, level 1 gives 0, level 3 gives 2/4 = 0.5
    // and level 5 gives 1. A total of 1 would divide by zero, so it shows a full bar.
    if (_fillImage) _fillImage->fillAmount = total > 1 ? std::clamp(float(current - 1) / float(total - 1), 0.0f, 1.0f) : 1.0f;
}

void BuildingProgressBar::SetFill(float v) {
    // Here `v` is an amount measured against _target, and a zero target shows an empty bar.
    if (_fillImage) _fillImage->fillAmount = _target != 0 ? std::clamp(v / float(_target), 0.0f, 1.0f) : 0.0f;
}

float BuildingProgressBar::Fill() const { return _fillImage ? _fillImage->fillAmount : 0; }

engine::Routine BuildingProgressBar::FillRoutine(float from, float to, std::function<void()> callback) {
    if (_delay > 0) {
        engine::WaitForSeconds wait{_delay};
        co_await wait;
    }
    float t = 0;
    // A duration of zero or less skips the loop and goes straight to the final value.
    while (t < _duration) {
        t += engine::Time::DeltaTime();
        const float k = _fillCurve.Keys().empty() ? std::min(1.0f, t / _duration) : _fillCurve.Evaluate(std::min(1.0f, t / _duration));
        // Going from 20 to 60 with k = 0.5 gives 40, which fills half the bar when _target is 80.
        SetFill(from + k * (to - from));
        engine::NextFrame frame;
        co_await frame;
    }
    // Sets the exact end value, since a custom curve need not finish at 1, and does so before the
    // callback runs.
    SetFill(to);
    if (callback) callback();
}

// ---- building record -----------------------------------------------------------------------

void BuildingController::Reflect(engine::Fields& f) {
    f("_worldBuilding", _worldBuilding)("_builnding", _builnding)("_isComplete", _isComplete)("_isFull", _isFull);
}

void BuildingController::Awake() {
    if (_worldBuilding) _worldBuildingUI.Reset(_worldBuilding->GetComponent<WorldBuildingUI>());
    if (!_builnding) _builnding.Reset(GetComponentInChildren<Builnding>(true));
}

void BuildingController::Build() {
    if (_worldBuilding) _worldBuilding->SetActive(true);
}

void BuildingController::OnDestroy() {
    if (!_builnding) return;
    const BuildingState s = _builnding->GetState();
    // Buildings that are merely available or inactive leave no record.
    if (s != BuildingState::Open && s != BuildingState::Ready) return;
    _saveData.DateTimeCurrent = BuildingSaveData::NowUtc();
    // The entity's name is the save key, so buildings that share a name would overwrite each
    // other's record.
    Serializer::Save(GetEntity().Name(), _saveData);
}

}  // namespace game
