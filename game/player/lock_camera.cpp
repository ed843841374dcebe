/*
 * Overrides the camera position after the virtual camera's body stage: one extension copies the
 * player's x, the other writes a smoothed height it keeps between calls.
 */
#include "game/player/lock_camera.h"

#include "engine/content/registry.h"
#include "engine/core/time.h"

namespace game {

ENGINE_REGISTER_COMPONENT(LockCameraX);
ENGINE_REGISTER_COMPONENT(LockCameraY);

void LockCameraX::PostPipelineStage(engine::VirtualCamera&, engine::CameraStage stage, engine::CameraState& state,
                                    float) {
    if (stage != engine::CameraStage::Body || m_isFollowX) return;
    if (auto* player = _player.Get()) state.position.x = player->GetTransform().Position().x;
}

void LockCameraY::PostPipelineStage(engine::VirtualCamera&, engine::CameraStage stage, engine::CameraState& state,
                                    float) {
    if (stage != engine::CameraStage::Body) return;
    // With a frame of 0.02 s the factor is 0.2, so a fifth of the gap closes.
    if (!m_isFollowY) m_YPosition = engine::Math::Lerp(m_YPosition, state.position.y, engine::Time::DeltaTime() * 10);
    state.position.y = m_YPosition;
}

}  // namespace game
