#pragma once
// The two ways out of the meta-game: standing still in the exit door, or the back button.
#include <memory>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/scene.h"
#include "game/core/enums.h"
#include "game/ui/buttons.h"

namespace engine {
class Animator;
}

namespace game {

class PlayerMetaController;

// Starts unloading the meta scene; null when that scene is not loaded.
std::shared_ptr<engine::AsyncOperation> UnloadMetaScene(SceneName scene);
// Starts the unload and announces that the meta-game is left (OnCloseMetaGame). False (and
// nothing happens) when the meta scene is not loaded.
bool LeaveMetaGame(SceneName scene, std::shared_ptr<engine::AsyncOperation>* operation = nullptr);

class ExitMetaGame : public engine::Component {
public:
    // "_durationExit", "_scene", "_deactiveDoor", "_tutorialFinger", "_glowDoor", "_isMovePlayer",
    // "_isTriggerExit", "_animator"
    void Reflect(engine::Fields& f) override;

    bool IsExit() const { return _isExit; }
    bool IsPlayerInside() const { return bool(_playerMetaController); }

protected:
    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    void OnTutorialChanged(int step);
    void Exit();

    float _durationExit = 1.5f;
    SceneName _scene = SceneName::Location;
    std::vector<engine::Ref<engine::Entity>> _deactiveDoor;
    engine::Ref<engine::Entity> _tutorialFinger;
    engine::Ref<engine::Entity> _glowDoor;
    bool _isMovePlayer = true;
    bool _isTriggerExit = false;
    engine::Vec3 _lastPositionPlayer{0, 0, 0};
    engine::Ref<engine::Animator> _animator;
    engine::Ref<PlayerMetaController> _playerMetaController;
    float _timeExit = 0;
    bool _isExit = false;
    AnimationState _animationState = AnimationState::None;
    std::shared_ptr<engine::AsyncOperation> _asyncOperation;
};

class BackMetaGame : public ButtonClickHandler {
public:
    void Reflect(engine::Fields& f) override;  // "_button", "_tutorialFinger", "_scene"
    void OnClick();
    // Only the unload of the meta scene.
    void LoadSceneGame();

protected:
    void OnEnable() override;
    void ClickHandler() override { OnClick(); }

private:
    engine::Ref<engine::Entity> _tutorialFinger;
    SceneName _scene = SceneName::Location;
    std::shared_ptr<engine::AsyncOperation> _asyncOperation;
    bool _left = false;
};

}  // namespace game
