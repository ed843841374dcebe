#pragma once
// The six transitions that turn the heroine's obstacle events into state switches.
#include "game/player/player_events.h"
#include "game/states/base_transition.h"

namespace game {

// Walk a beam: from running into BeamMovement.
class BeamTransition : public BaseTransition {
public:
    using BaseTransition::BaseTransition;
    void Init() override;

private:
    void OnMovePosition(const ObstaclePosition& position);
};

// A curve jump from anywhere but standing up; finish jumps belong to JumpTransitionFinish.
class JumpTransition : public BaseTransition {
public:
    using BaseTransition::BaseTransition;
    void Init() override;

private:
    void OnJumpPosition(const ObstaclePosition& position);
};

// The jump at the end of the finish run.
class JumpTransitionFinish : public BaseTransition {
public:
    using BaseTransition::BaseTransition;
    void Init() override;

private:
    void OnJumpPosition(const ObstaclePosition& position);
};

// Knocked down: stands up again, or dies after the knock-back when the hit was fatal.
class PunchTransition : public BaseTransition {
public:
    using BaseTransition::BaseTransition;
    void Init() override;

private:
    void OnPunch(const EnemyEventArgs& e);
};

// A bump with a rival girl.
class PunchAssTransition : public BaseTransition {
public:
    using BaseTransition::BaseTransition;
    void Init() override;

private:
    void OnPunchAss(const EnemyEventArgs& e);
};

// Punches through a wall.
class PunchWallTransition : public BaseTransition {
public:
    using BaseTransition::BaseTransition;
    void Init() override;

private:
    void OnPunchWall(const WallEventArgs& e);
};

}  // namespace game
