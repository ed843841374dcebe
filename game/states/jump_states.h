#pragma once
// Ballistic jumps asked for by jump obstacles: she flies at the obstacle's speed from where she is
// to its landing marker, on a parabola through the apex marker's height, with gravity off. She lands
// running (or falling, when there is no ground); in a pit she cannot clear she lands stuck and the
// level is lost.
#include <functional>
#include <memory>

#include "game/player/player_events.h"
#include "game/player/player_settings.h"
#include "game/states/base_state.h"

namespace engine {
class Rigidbody;
}

namespace game {

class CameraController;

class JumpState : public BaseState {
public:
    using Hook = std::function<void()>;
    // A flight that has not landed this long after it should have, lands where it is (something
    // solid held her up on the way).
    static constexpr float LATE_LANDING = 1;

    JumpState(PlayerHandler* player, IPlayerStateSwitcher* switcher, CameraController* camera, Hook animationStart,
              Hook animationEnd);
    SNACK_STATE_ID(JumpState)

    void Start(const IDataProvider* dataProvider) override;
    void Stop() override;
    void LogicLateUpdate() override {}
    void LogicUpdate() override;
    void FinishLogic() override;

    // The flight's progress by distance at the end of the latest step (0 at the take-off, 1 over
    // the landing marker).
    float Progress() const { return _progress; }
    // The height of the flight path at progress s.
    float HeightAt(float s) const;
    // Progress at which the landing part begins.
    float LandingProgress() const { return l; }
    bool IsJump() const { return _isJump; }
    bool IsJumpSecondPart() const { return isJumpSecondPart; }
    engine::Entity* DestinationMarker() const { return _destination.Get(); }

protected:
    // Whether the landing marker is moved across to her lane before the flight.
    virtual bool BiasesDestination() const { return true; }
    virtual void Landing();
    void Prepare();
    void OnJumpPlayer(const JumpEventArgs& e);
    void OnDeadPlayer();
    CameraController* Camera() const { return _cameraController.Get(); }

    engine::Ref<engine::Entity> _source;
    engine::Ref<engine::Rigidbody> _rigidbody;
    engine::Ref<CameraController> _cameraController;
    Hook _animationStart, _animationEnd;
    engine::Ref<engine::Entity> _destination, _high;
    float _speed = 0;
    float _ds = 0, _dh = 0, _highJump = 0;
    float l = 0;
    engine::Vec3 _dirXZ{0, 0, 1};
    engine::Vec3 _startPos{0, 0, 0}, _endPos{0, 0, 0};
    bool isJumpSecondPart = false;
    float jumpSecondPartTime = 0.2f;
    float jumpMoveSecondCamera = 0.5f;
    float _speedSmooothForward = 10;
    bool _isJump = false, _isGrounding = false;
    float _progress = 0;
    float _flightTime = 0;  // since the take-off
};

// Registered with the others; no obstacle asks for it.
class UsualJumpState : public JumpState {
public:
    using JumpState::JumpState;
    SNACK_STATE_ID(UsualJumpState)
};

// Over a pit: the landing marker is mirrored across her lane (within the road) and not moved to it.
class HoleJumpState : public JumpState {
public:
    HoleJumpState(PlayerHandler* player, IPlayerStateSwitcher* switcher, CameraController* camera, Hook animationStart,
                  Hook animationEnd, float clampX);
    SNACK_STATE_ID(HoleJumpState)
    void Start(const IDataProvider* dataProvider) override;

protected:
    bool BiasesDestination() const override { return false; }

private:
    float _clampX;
};

// Into a pit she is too heavy to clear: she lands stuck in it, and that is the end of the run.
class HoleGetStack : public JumpState {
public:
    HoleGetStack(PlayerHandler* player, IPlayerStateSwitcher* switcher, std::shared_ptr<const PlayerSettings> settings,
                 CameraController* camera, Hook animationStart, Hook animationEnd);
    SNACK_STATE_ID(HoleGetStack)
    void Stop() override;

protected:
    bool BiasesDestination() const override { return false; }
    void Landing() override;

private:
    std::shared_ptr<const PlayerSettings> _playerSettings;
};

}  // namespace game
