/*
 * Holds what the movement states share: a ground test, and forwarding to whichever movement and
 * rotation helpers a state has installed. The helpers and the player reference may be empty; a
 * forwarded call then does nothing and the ground test answers false.
 */
#include "game/states/base_state.h"

#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "game/player/player_animations.h"
#include "game/player/player_handler.h"

namespace game {

BaseState::BaseState(PlayerHandler* player, IPlayerStateSwitcher* stateSwitcher)
    : _player(player), _stateSwitcher(stateSwitcher) {}

bool BaseState::IsControllerGrounded() const {
    PlayerHandler* player = Player();
    if (!player) return false;
    engine::Collider* collider = player->GetCollider();
    if (!collider) return false;
    const engine::Bounds b = collider->GetBounds();
    const engine::Vec3 c = b.center, e = b.extents;
    // The rays start at the height of the centre, so part of their length is spent inside the
    // collider: with a half-height of 1, a length of 4 reaches 3 below its bottom, and she counts
    // as grounded before touching down.
    const engine::Vec3 origins[] = {
        {c.x, c.y, c.z - e.z}, {c.x, c.y, c.z + e.z}, {c.x - e.x, c.y, c.z}, {c.x + e.x, c.y, c.z}};
    const std::uint32_t mask = player->GetLayerMask();
    for (const engine::Vec3& o : origins)
        if (engine::Physics::Raycast(o, -engine::Math::Up, RAYCAST_LENGHT, mask, engine::QueryTriggerInteraction::Ignore))
            return true;
    return false;
}

void BaseState::Movement(engine::Vec3 direction, float speedForward, float speedSide) {
    if (_movement) _movement->Movement(direction, speedForward, speedSide);
}

void BaseState::ToRotateMovingForward(engine::Vec3 offset, engine::Vec3 direction) {
    if (_rotateForward) _rotateForward->ToRotateMovingForward(offset, direction);
}

void BaseState::PlayAnimation(AnimationState state) const {
    if (PlayerHandler* player = Player())
        if (auto* animations = player->ToPlayerAnimations()) animations->PlayAnimation(state);
}

}  // namespace game
