/*
 * Declares the running state as a BaseState, so PlayerSystem drives it through Start, LogicUpdate,
 * FinishLogic and Stop. The private handlers take the arguments of player and obstacle events,
 * while the public getters let other code read speeds, side limits and the running style without
 * changing them. PlayerSystem makes this state the starting point of its beam, jump and punch
 * transitions, and reads RunId for the state dump.
 */
#pragma once
// Running and steering while the finger is held; crawl and treadmill zones change her speeds.
#include "game/obstacles/contracts.h"
#include "game/player/player_events.h"
#include "game/player/player_settings.h"
#include "game/states/base_state.h"

namespace engine {
// Named here only as the target of an engine::Ref, so a forward declaration is enough and the
// physics header stays out.
class Rigidbody;
}

namespace game {

class TouchInput;
class SurfaceSlider;
class CameraController;

class PhysicsMovement : public BaseState {
public:
    // The settings arrive as shared pointer to const: the state reads them and keeps them alive,
    // but cannot change them for the other states.
    PhysicsMovement(PlayerHandler* player, IPlayerStateSwitcher* switcher, TouchInput* touchInput,
                    CameraController* cameraController, std::shared_ptr<const PlayerSettings> playerSettings);
    SNACK_STATE_ID(PhysicsMovement)

    void Start(const IDataProvider* dataProvider) override;
    void Stop() override;
    // Deliberately empty: while she runs, the late update does nothing.
    void LogicLateUpdate() override {}
    void LogicUpdate() override;
    void FinishLogic() override;

    // Running style from her size, first growth variant (truncated health).
    void ChangeRunId(int assSize);
    // Running style from the growth target weight, second growth variant (negative: the thin
    // shape's target).
    void ChangeRunIdNew(float targetBlendShapeWeight);

    int RunId() const { return run_id; }
    float SpeedForward() const { return _speedForward; }
    float SpeedSide() const { return _speedSide; }
    float SneakCount() const { return _sneakCount; }
    bool IsSneak() const { return _isSneak; }
    bool IsRunning() const { return _isRunning; }
    // Packs the side limits into one vector: x is the left limit and y the right one.
    engine::Vec2 Clamp() const { return {_clampLeft, _clampRight}; }

private:
    void Move();
    bool FingerDown() const;
    engine::Vec3 TouchDirection() const;
    void OnSneakPlayer(const SneakEventArgs& e);
    void OnNotSneakPlayer();
    void OnJumpPlayer(const JumpEventArgs& e);
    void OnAlternativeFinish(const FinishMoveArgs& e);
    void OnClampVerticalWell(bool isVerticalClamp, engine::Vec2 newClamp);
    void OnDeadPlayer();
    void SetAnimatorFloat(AnimationParametrs parameter, float value) const;
    float GetAnimatorFloat(AnimationParametrs parameter) const;
    void CameraTo(PlayerStates key) const;

    engine::Ref<SurfaceSlider> _surfaceSlider;
    engine::Ref<engine::Rigidbody> _rigidbody;
    engine::Ref<TouchInput> _touchInpit;
    std::shared_ptr<const PlayerSettings> _playerSettings;
    engine::Ref<CameraController> _cameraController;
    float _clampLeft, _clampRight;
    float _speedForwardDefault, _speedSideDefault;
    float _speedForward, _speedSide;
    float _screenoffset;
    bool _isSneak = false;
    bool _isRunning = false;
    float _sneakCount = 0;
    InfoSneak _infoLastSneak;
    float _lastTime = 0;
    engine::Vec3 _pos{0, 0, 0}, _posOld{0, 0, 0};
    // Starts at 0, which is also what the state dump reports when no running state exists.
    int run_id = 0, run_idOld = 0;
    bool _isStop = false;
};

}  // namespace game
