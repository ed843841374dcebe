#include "engine/camera/camera_brain.h"

#include <algorithm>
#include <cmath>

#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(CameraBrain);
ENGINE_REGISTER_SYSTEM(CameraSystem);

namespace {

// What a blend keeps in view: the camera's look-at target, else its follow target.
const Entity* BlendSubject(const VirtualCamera& v) {
    if (const Entity* e = v.lookAt.Get()) return e;
    return v.follow.Get();
}

CameraState BlendStraight(const CameraState& a, const CameraState& b, float t) {
    CameraState out = b;
    out.position = Math::LerpUnclamped(a.position, b.position, t);
    out.rotation = Math::Slerp(a.rotation, b.rotation, t);
    out.fieldOfView = Math::LerpUnclamped(a.fieldOfView, b.fieldOfView, t);
    return out;
}

// Turns `from` toward `to` (unit vectors) by the share t of the angle between them; opposite
// vectors turn about the vertical (or, for vertical ones, about x).
Vec3 TurnToward(const Vec3& from, const Vec3& to, float t) {
    const float cosine = Math::Clamp(glm::dot(from, to), -1.0f, 1.0f);
    Vec3 axis = glm::cross(from, to);
    if (glm::length(axis) < 1e-4f) {
        if (cosine > 0) return from;
        axis = glm::cross(from, Math::Up);
        if (glm::length(axis) < 1e-4f) axis = {1, 0, 0};
        axis = glm::cross(axis, from);
    }
    return glm::angleAxis(std::acos(cosine) * t, glm::normalize(axis)) * from;
}

// Swings the camera around the subject instead of along a straight line: the distance to it and
// the direction from it are eased, and the camera looks at the eased point each shot looks at at
// the subject's distance. Blending position and rotation apart would look away from the subject
// mid-way when the shots face it from opposite sides.
CameraState BlendAround(const CameraState& a, const CameraState& b, const Vec3& subject, float t) {
    const Vec3 ra = a.position - subject, rb = b.position - subject;
    const float la = glm::length(ra), lb = glm::length(rb);
    if (la < 1e-4f || lb < 1e-4f) return BlendStraight(a, b, t);
    CameraState out = b;
    out.position = subject + TurnToward(ra / la, rb / lb, t) * Math::LerpUnclamped(la, lb, t);
    const Vec3 focusA = a.position + a.rotation * Math::Forward * la;
    const Vec3 focusB = b.position + b.rotation * Math::Forward * lb;
    const Vec3 look = Math::LerpUnclamped(focusA, focusB, t) - out.position;
    const Vec3 up = Math::Slerp(a.rotation, b.rotation, t) * Math::Up;
    out.rotation = glm::length(look) > 1e-4f ? Math::LookRotation(look, up) : Math::Slerp(a.rotation, b.rotation, t);
    out.fieldOfView = Math::LerpUnclamped(a.fieldOfView, b.fieldOfView, t);
    return out;
}

}  // namespace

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
        VirtualCamera* from = blendFrom_.camera.Get();
        if (from && from->IsLive()) blendFrom_.snapshot = from->State();
        float t = Math::Clamp01(blendElapsed_ / blendTime_);
        if (blendStyle_ == CameraBlendStyle::EaseInOut) t = Math::SmoothStep(0, 1, t);
        const Entity* subject = BlendSubject(*best);
        if (!subject && from) subject = BlendSubject(*from);
        out = subject ? BlendAround(blendFrom_.snapshot, out, subject->GetTransform().Position(), t)
                      : BlendStraight(blendFrom_.snapshot, out, t);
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
