#pragma once
// The stock virtual-camera extensions.
#include "engine/camera/virtual_camera.h"

namespace engine {

// Shifts the camera in its own axes after aiming (x right, y up, z forward).
class VirtualCameraOffset : public VirtualCameraExtension {
public:
    void Reflect(Fields& f) override { f("offset", offset); }
    Vec3 offset{0, 0, 0};
    void PostPipelineStage(VirtualCamera& vcam, CameraStage stage, CameraState& state, float deltaTime) override;
};

// Recomposes the final shot: tilt (degrees, positive looks up), pan (positive turns right), dutch
// (roll), zoom scale of the field of view, and a follow attachment: 1 follows the body fully, lower
// values let the camera lag behind its body target (each frame it keeps 1 - attachment of the way).
class VirtualCameraRecomposer : public VirtualCameraExtension {
public:
    void Reflect(Fields& f) override;
    float tilt = 0;
    float pan = 0;
    float dutch = 0;
    float zoomScale = 1;
    float followAttachment = 1;
    void PostPipelineStage(VirtualCamera& vcam, CameraStage stage, CameraState& state, float deltaTime) override;

private:
    Vec3 previous_{0, 0, 0};
    bool hasPrevious_ = false;
};

}  // namespace engine
