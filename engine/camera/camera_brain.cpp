#include "engine/camera/camera_brain.h"

#include <algorithm>

#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(CameraBrain);
ENGINE_REGISTER_SYSTEM(CameraSystem);

void CameraBrain::OnEnable() {
    if (auto* s = World::Get().GetSystem<CameraSystem>()) {
        s->Add(this);
        registered_ = true;
    }
}

void CameraBrain::OnDisable() {
    if (registered_)
        if (auto* w = World::Current())
            if (auto* s = w->GetSystem<CameraSystem>()) s->Remove(this);
    registered_ = false;
}

void CameraBrain::ManualUpdate(const std::vector<VirtualCamera*>& live) {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* v : live)
        if (!best || v->priority > best->priority ||
            (v->priority == best->priority && v->ActivationOrder() > best->ActivationOrder()))
            best = v;
    if (!best) return;
    float dt = ignoreTimeScale ? Time::UnscaledDeltaTime() : Time::DeltaTime();

    if (best != active_.Get()) {
        VirtualCamera* previous = active_.Get();
        bool wasBlending = blendFrom_.has;
        blendFrom_ = {};
        if (previous && defaultBlend.style != CameraBlendStyle::Cut && defaultBlend.time > 0) {
            // Blending out of a blend starts from what was on screen and holds it.
            blendFrom_.has = true;
            if (!wasBlending) blendFrom_.camera.Reset(previous);
            blendFrom_.snapshot = wasBlending ? output_ : previous->State();
            blendElapsed_ = 0;
            blendTime_ = defaultBlend.time;
            blendStyle_ = defaultBlend.style;
        }
        active_.Reset(best);
    } else if (blendFrom_.has) {
        blendElapsed_ += dt;
        if (blendElapsed_ >= blendTime_) blendFrom_ = {};
    }

    CameraState out = best->State();
    if (blendFrom_.has) {
        if (VirtualCamera* from = blendFrom_.camera.Get(); from && from->IsLive()) blendFrom_.snapshot = from->State();
        float t = Math::Clamp01(blendElapsed_ / blendTime_);
        if (blendStyle_ == CameraBlendStyle::EaseInOut) t = Math::SmoothStep(0, 1, t);
        const CameraState& a = blendFrom_.snapshot;
        out.position = Math::LerpUnclamped(a.position, out.position, t);
        out.rotation = Math::Slerp(a.rotation, out.rotation, t);
        out.fieldOfView = Math::LerpUnclamped(a.fieldOfView, out.fieldOfView, t);
    }
    output_ = out;
    GetTransform().SetPositionAndRotation(out.position, out.rotation);
    if (Camera* cam = GetComponent<Camera>()) cam->fieldOfView = out.fieldOfView;
}

void CameraSystem::Remove(VirtualCamera* v) {
    if (auto it = std::find(cameras_.begin(), cameras_.end(), v); it != cameras_.end()) cameras_.erase(it);
}

void CameraSystem::Remove(CameraBrain* b) {
    if (auto it = std::find(brains_.begin(), brains_.end(), b); it != brains_.end()) brains_.erase(it);
}

void CameraSystem::Cameras() {
    if (cameras_.empty()) return;
    // Extensions may switch cameras on or off while they run: work on a snapshot.
    live_ = cameras_;
    float scaled = Time::DeltaTime();
    for (VirtualCamera* v : live_)
        if (v->IsLive()) v->UpdateCameraState(scaled);
    std::erase_if(live_, [this](VirtualCamera* v) { return std::find(cameras_.begin(), cameras_.end(), v) == cameras_.end(); });
    auto brains = brains_;
    for (CameraBrain* b : brains)
        if (std::find(brains_.begin(), brains_.end(), b) != brains_.end()) b->ManualUpdate(live_);
}

}  // namespace engine
