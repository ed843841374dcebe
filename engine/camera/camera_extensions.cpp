/*
 * Reshapes a virtual camera's state between the stages of its update, through calls that
 * VirtualCamera::UpdateCameraState makes. One extension shifts the aimed view; the other lags the
 * body position, then turns and zooms the finished shot.
 */
#include "engine/camera/camera_extensions.h"

#include "engine/content/registry.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(VirtualCameraOffset);
ENGINE_REGISTER_COMPONENT(VirtualCameraRecomposer);

void VirtualCameraOffset::PostPipelineStage(VirtualCamera&, CameraStage stage, CameraState& state, float) {
    if (stage == CameraStage::Aim) state.position += state.rotation * offset;
}

void VirtualCameraRecomposer::Reflect(Fields& f) {
    f("tilt", tilt)("pan", pan)("dutch", dutch)("zoomScale", zoomScale)("followAttachment", followAttachment);
}

void VirtualCameraRecomposer::PostPipelineStage(VirtualCamera&, CameraStage stage, CameraState& state, float deltaTime) {
    if (stage == CameraStage::Body) {
        // The share is per call, not per second: at 0.25, with 0 stored and a body position of 8,
        // the result is 2, which becomes the next call's start.
        if (hasPrevious_ && deltaTime >= 0 && followAttachment < 1)
            state.position = Math::LerpUnclamped(previous_, state.position, Math::Clamp01(followAttachment));
        previous_ = state.position;
        hasPrevious_ = true;
    } else if (stage == CameraStage::Finalize) {
        // Positive Euler x tips the view down, so a positive tilt is a negative pitch.
        state.rotation = state.rotation * Math::AngleAxis(pan, Math::Up) * Math::AngleAxis(-tilt, Math::Right) *
                         Math::AngleAxis(dutch, Math::Forward);
        state.fieldOfView = Math::Clamp(state.fieldOfView * zoomScale, 1.0f, 179.0f);
    }
}

}  // namespace engine
