#pragma once
// The brain sits on the real camera and shows the live virtual camera of highest priority (the most
// recently activated one among equals), cutting or easing to a newly chosen one. An eased blend
// swings around the subject of the shots (the new camera's look-at or follow target, else the old
// one's) and keeps looking at it; without a subject it moves and turns in a straight line. It sets
// the camera entity's placement and the Camera's field of view.
#include <vector>

#include "engine/camera/virtual_camera.h"
#include "engine/core/system.h"

namespace engine {

ENGINE_ENUM(CameraBlendStyle, Cut, EaseInOut, Linear)

struct CameraBlend {
    CameraBlendStyle style = CameraBlendStyle::EaseInOut;
    float time = 2;  // seconds
    void Reflect(Fields& f) { f("style", style)("time", time); }
};

class CameraBrain : public Component {
public:
    void Reflect(Fields& f) override { f("defaultBlend", defaultBlend)("ignoreTimeScale", ignoreTimeScale); }

    CameraBlend defaultBlend;
    bool ignoreTimeScale = false;

    VirtualCamera* ActiveVirtualCamera() const { return active_.Get(); }
    bool IsBlending() const { return blendFrom_.has; }
    const CameraState& Output() const { return output_; }

    // Chooses and applies this frame's camera (called by the camera system).
    void ManualUpdate(const std::vector<VirtualCamera*>& live);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    struct From {
        bool has = false;
        Ref<VirtualCamera> camera;
        CameraState snapshot;  // used once the outgoing camera stops updating
    };
    Ref<VirtualCamera> active_;
    From blendFrom_;
    float blendElapsed_ = 0, blendTime_ = 0;
    CameraBlendStyle blendStyle_ = CameraBlendStyle::Cut;
    CameraState output_;
    bool registered_ = false;
};

// Updates every live virtual camera, then every brain, in the Cameras phase.
class CameraSystem : public System {
public:
    explicit CameraSystem(World&) {}
    void Cameras() override;
    void Add(VirtualCamera* v) { cameras_.push_back(v); }
    void Remove(VirtualCamera* v);
    void Add(CameraBrain* b) { brains_.push_back(b); }
    void Remove(CameraBrain* b);

private:
    std::vector<VirtualCamera*> cameras_;
    std::vector<CameraBrain*> brains_;
    std::vector<VirtualCamera*> live_;
};

}  // namespace engine
