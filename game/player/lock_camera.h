#pragma once
// Extensions of the main virtual camera: the camera never lags sideways behind the heroine, and its
// height follows smoothly (or is held during jumps).
#include "engine/camera/virtual_camera.h"

namespace game {

class LockCameraX : public engine::VirtualCameraExtension {
public:
    void Reflect(engine::Fields& f) override { f("m_isFollowX", m_isFollowX); }
    void PostPipelineStage(engine::VirtualCamera& vcam, engine::CameraStage stage, engine::CameraState& state,
                           float deltaTime) override;
    // Set: the virtual camera's own framing decides x.
    bool m_isFollowX = false;
    void SetPlayer(engine::Entity* player) { _player = player; }

private:
    engine::Ref<engine::Entity> _player;
};

class LockCameraY : public engine::VirtualCameraExtension {
public:
    void Reflect(engine::Fields& f) override { f("m_YPosition", m_YPosition)("m_isFollowY", m_isFollowY); }
    void PostPipelineStage(engine::VirtualCamera& vcam, engine::CameraStage stage, engine::CameraState& state,
                           float deltaTime) override;
    float m_YPosition = 10;
    bool m_isFollowY = false;  // set: the height is held
};

}  // namespace game
