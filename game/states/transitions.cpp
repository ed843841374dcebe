/*
 * Each transition subscribes in Init to one player event; its handler stops the state being left,
 * packs the event into a DataProvider, starts _to with it and hands _to to the state switcher. The
 * provider is a local, so the pointer given to Start is good only during that call. The beam,
 * PunchAss and wall transitions start the new state before switching, while both jumps and
 * PunchTransition switch first.
 */
#include "game/states/transitions.h"

#include "engine/core/log.h"
#include "game/player/player_handler.h"
#include "game/states/base_state.h"
#include "game/states/physics_movement.h"
#include "game/states/hit_states.h"

namespace game {

BaseTransition::BaseTransition(BaseState& from, BaseState& to, IPlayerStateSwitcher& playerState,
                               PlayerHandler& player)
    : _from(from), _to(to), _playerState(playerState), _player(&player) {}

// As in the other Init methods here, a missing player means no subscription, so the transition
// stays idle.
void BeamTransition::Init() {
    if (auto* p = _player.Get()) _subscriptions.Add(p->OnMovePosition, this, &BeamTransition::OnMovePosition);
}
void JumpTransition::Init() {
    if (auto* p = _player.Get()) _subscriptions.Add(p->OnJumpPosition, this, &JumpTransition::OnJumpPosition);
}
void JumpTransitionFinish::Init() {
    if (auto* p = _player.Get()) _subscriptions.Add(p->OnJumpPosition, this, &JumpTransitionFinish::OnJumpPosition);
}
void PunchTransition::Init() {
    if (auto* p = _player.Get()) _subscriptions.Add(p->OnPunch, this, &PunchTransition::OnPunch);
}
void PunchAssTransition::Init() {
    if (auto* p = _player.Get()) _subscriptions.Add(p->OnPunchAss, this, &PunchAssTransition::OnPunchAss);
}
void PunchWallTransition::Init() {
    if (auto* p = _player.Get()) _subscriptions.Add(p->OnPunchWall, this, &PunchWallTransition::OnPunchWall);
}

void BeamTransition::OnMovePosition(const ObstaclePosition& position) {
    _from.Stop();
    DataProvider data(position);
    _to.Start(&data);
    _playerState.SwitchState(_to);
}

void JumpTransition::OnJumpPosition(const ObstaclePosition& position) {
    BaseState* current = _playerState.GetCurrentState();
    // Finish jumps are left to JumpTransitionFinish, which listens to the same event. With no
    // current state the cast gives null and the jump goes ahead.
    if (position.TypeObstacle == TypeObstaclePositiv::JumpFinish || dynamic_cast<StandUpState*>(current)) return;
    // The jump may interrupt a state other than _from, so both are stopped; when they are one
    // object, its Stop runs twice.
    if (current) current->Stop();
    _from.Stop();
    _playerState.SwitchState(_to);
    DataProvider data(position);
    _to.Start(&data);
}

void JumpTransitionFinish::OnJumpPosition(const ObstaclePosition& position) {
    // These four kinds are JumpTransition's. Another kind raised on this event would pass both
    // filters unless it is listed here.
    switch (position.TypeObstacle) {
        case TypeObstaclePositiv::Jump:
        case TypeObstaclePositiv::JumpFan:
        case TypeObstaclePositiv::JumpBeams:
        case TypeObstaclePositiv::JumpSlide:
            return;
        default:
            break;
    }
    _from.Stop();
    _playerState.SwitchState(_to);
    DataProvider data(position);
    _to.Start(&data);
}

void PunchTransition::OnPunch(const EnemyEventArgs& e) {
    _from.Stop();
    if (BaseState* current = _playerState.GetCurrentState()) current->Stop();
    _playerState.SwitchState(_to);
    EnemyFightByPlayer fight;
    fight.DirectionPlayer = e.PunchDirection;
    fight.TimeDuration = e.TimeDuration;
    fight.IsDeath = e.IsDead;
    fight.TypeFightAss = e.TypeFightAss;
    DataProvider data(fight);
    _to.Start(&data);
}

void PunchAssTransition::OnPunchAss(const EnemyEventArgs& e) {
    _from.Stop();
    // Read before SwitchState below, because isRun describes the state she was in when bumped:
    // _from itself or standing up.
    BaseState* current = _playerState.GetCurrentState();
    if (current) engine::Log::Line(current->Name());
    const bool isRun = current == &_from || dynamic_cast<StandUpState*>(current);
    EnemyFightByPlayer fight;
    fight.DirectionPlayer = e.PunchDirection;
    fight.IsDeath = e.IsDead;
    fight.TypeFightAss = e.TypeFightAss;
    fight.IsFinish = e.IsFinish;
    DataProvider data(fight, isRun);
    _to.Start(&data);
    _playerState.SwitchState(_to);
}

void PunchWallTransition::OnPunchWall(const WallEventArgs& e) {
    _from.Stop();
    DataProvider data(InfoWall{e.PositionEnd, e.IsDamage});
    _to.Start(&data);
    _playerState.SwitchState(_to);
}

}  // namespace game
