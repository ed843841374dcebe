/*
 * Ends the meta-game by unloading its scene and raising OnCloseMetaGame. The exit door does so
 * through LeaveMetaGame, either on contact or after a wait that Update measures from _timeExit;
 * the back button starts the unload itself and then raises the event. Both keep a flag that makes
 * later attempts return early. The door stays out of use while the BuildTutorial step is 2 or
 * lower.
 */
#include "game/meta/meta_exits.h"

#include "engine/anim/animator.h"
#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/core/game_events.h"
#include "game/core/saves/saves.h"
#include "game/meta/meta_helpers.h"
#include "game/meta/player_meta.h"

namespace game {

ENGINE_REGISTER_COMPONENT(ExitMetaGame);
ENGINE_REGISTER_COMPONENT(BackMetaGame);

std::shared_ptr<engine::AsyncOperation> UnloadMetaScene(SceneName scene) {
    engine::World* world = engine::World::Current();
    engine::Scene* loaded = world ? world->GetSceneByBuildIndex(int(scene)) : nullptr;
    return loaded ? world->UnloadSceneAsync(loaded->Name()) : nullptr;
}

bool LeaveMetaGame(SceneName scene, std::shared_ptr<engine::AsyncOperation>* operation) {
    auto op = UnloadMetaScene(scene);
    // The unload must have started before the event goes out, because listeners tear down the
    // screen and the world on it.
    if (!op) return false;
    // Stored before the event is raised, so the caller's pointer is already set while listeners
    // run.
    if (operation) *operation = op;
    GameEvents::OnCloseMetaGame.Raise();
    return true;
}

// ---- the exit door -------------------------------------------------------------------------

void ExitMetaGame::Reflect(engine::Fields& f) {
    f("_durationExit", _durationExit)("_scene", _scene)("_deactiveDoor", _deactiveDoor)("_tutorialFinger", _tutorialFinger)(
        "_glowDoor", _glowDoor)("_isMovePlayer", _isMovePlayer)("_isTriggerExit", _isTriggerExit)("_animator", _animator);
}

void ExitMetaGame::Start() {
    if (!_animator) _animator.Reset(GetComponentInChildren<engine::Animator>(true));
    Listen(Saves::BuildTutorial().OnChanged, &ExitMetaGame::OnTutorialChanged);
    OnTutorialChanged(Saves::BuildTutorial().Value());
}

void ExitMetaGame::OnTutorialChanged(int step) {
    // A change of step restarts the wait, so time spent in the doorway before it does not count.
    _timeExit = engine::Time::TimeSinceStart();
    if (step > 2) {
        if (step == 3) meta::SetActive(_tutorialFinger, true);
        for (auto& e : _deactiveDoor) meta::SetActive(e, true);
        meta::SetActive(_glowDoor, false);
    } else {
        for (auto& e : _deactiveDoor) meta::SetActive(e, false);
    }
}

void ExitMetaGame::OnTriggerEnter(engine::Collider& other) {
    if (Saves::BuildTutorial().Value() <= 2 || _isExit) return;
    PlayerMetaController* heroine = PlayerMetaController::Of(other);
    if (!heroine) return;
    if (_isTriggerExit) {
        Exit();
        return;
    }
    engine::Log::Line("PLAYER TRIGGER");
    if (_animationState != AnimationState::Open && _animator) _animator->SetTrigger("Open");
    meta::SetActive(_glowDoor, true);
    if (Saves::BuildTutorial().Value() == 3) meta::SetActive(_tutorialFinger, false);
    _animationState = AnimationState::Open;
    _playerMetaController.Reset(heroine);
    _lastPositionPlayer = heroine->GetTransform().Position();
    _timeExit = engine::Time::TimeSinceStart();
}

void ExitMetaGame::OnTriggerExit(engine::Collider& other) {
    if (Saves::BuildTutorial().Value() <= 2 || _isExit) return;
    PlayerMetaController* heroine = PlayerMetaController::Of(other);
    // Only the heroine recorded on entry can close the door again.
    if (!heroine || heroine != _playerMetaController.Get()) return;
    engine::Log::Line("PLAYER EXIT");
    if (_animationState != AnimationState::Idle && _animator) _animator->SetTrigger("Idle");
    meta::SetActive(_glowDoor, false);
    if (Saves::BuildTutorial().Value() == 3) meta::SetActive(_tutorialFinger, true);
    _animationState = AnimationState::Idle;
    _playerMetaController.Reset();
}

void ExitMetaGame::Update() {
    if (Saves::BuildTutorial().Value() <= 2 || _isExit) return;
    const float now = engine::Time::TimeSinceStart();
    PlayerMetaController* heroine = _playerMetaController.Get();
    const engine::Vec3 position = heroine ? heroine->GetTransform().Position() : engine::Vec3{0, 0, 0};
    // With _isMovePlayer set, the heroine must stand still: a move of 1e-4 or more since the last
    // frame falls through and restarts the wait. With _durationExit at 1.5, a last move at 10.4 s
    // means leaving on the first frame after 11.9 s. Without the flag, movement is ignored and the
    // wait runs from her entry.
    if (heroine && (!_isMovePlayer || glm::length(position - _lastPositionPlayer) < 1e-4f)) {
        if (now - _timeExit > _durationExit) Exit();
        return;
    }
    // Also reached with nobody inside, which keeps _timeExit current.
    _lastPositionPlayer = position;
    _timeExit = now;
}

void ExitMetaGame::Exit() {
    if (_isExit) return;
    _playerMetaController.Reset();
    Saves::BuildTutorial().SetValue(4);
    _isExit = true;
    LeaveMetaGame(_scene, &_asyncOperation);
}

// ---- the back button -----------------------------------------------------------------------

void BackMetaGame::Reflect(engine::Fields& f) {
    ButtonClickHandler::Reflect(f);
    f("_tutorialFinger", _tutorialFinger)("_scene", _scene);
}

void BackMetaGame::OnEnable() { meta::SetActive(_tutorialFinger, false); }

void BackMetaGame::OnClick() {
    if (_left) return;
    engine::Log::Line("BACK");
    LoadSceneGame();
    // No operation means the scene was not loaded; _left stays false, so a later click can try
    // again.
    if (!_asyncOperation) return;
    // Set before the event, so a click handled while listeners run returns early.
    _left = true;
    GameEvents::OnCloseMetaGame.Raise();
}

void BackMetaGame::LoadSceneGame() { _asyncOperation = UnloadMetaScene(_scene); }

}  // namespace game
