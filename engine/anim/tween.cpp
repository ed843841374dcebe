/*
 * Turns or scales transforms over time. Tween::Rotate and Tween::Scale fill a TweenState and hand
 * it to the world's TweenSystem, which steps it every PostUpdate. The Tween handle shares that
 * state, so its setters and Kill act on the running tween. The active flag ends it: once cleared,
 * Step does nothing more and the system drops the state at the end of its next pass. A duration of
 * zero or less finishes inside the factory and never reaches the system.
 */
#include "engine/anim/tween.h"

#include <algorithm>
#include <vector>

#include "engine/core/entity.h"
#include "engine/core/system.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace engine {

// Rotations use from, toEuler and local; scalings use fromScale and toScale. elapsed counts only
// the time after the delay.
struct TweenState {
    enum class Kind { Rotate, Scale };
    Kind kind = Kind::Rotate;
    Ref<Entity> entity;
    bool local = false;
    Quat from{1, 0, 0, 0};
    Vec3 toEuler{0, 0, 0};
    Vec3 fromScale{1, 1, 1}, toScale{1, 1, 1};
    float duration = 0, elapsed = 0, delay = 0;
    Ease ease = Ease::OutQuad;
    AnimationCurve curve;
    bool useCurve = false, unscaled = false, active = true;
    std::function<void()> onComplete;

    void Apply(const Quat& q) {
        Transform& t = entity->GetTransform();
        if (local) t.SetLocalRotation(q);
        else t.SetRotation(q);
    }
    void ApplyAt(float k) {
        if (kind == Kind::Scale) entity->GetTransform().SetLocalScale(fromScale + (toScale - fromScale) * k);
        // Slerp extrapolates for overshooting eases such as OutBack.
        else Apply(glm::slerp(from, Math::Euler(toEuler), k));
    }
    // Sets the target directly instead of through ApplyAt(1), so a custom curve that doesn't end
    // at 1 still lands on it. active is cleared first, so a Kill from within the callback returns
    // at once.
    void Finish() {
        active = false;
        if (entity) {
            if (kind == Kind::Scale) entity->GetTransform().SetLocalScale(toScale);
            else Apply(Math::Euler(toEuler));
        }
        // Moved into a local, so the callback's captures die with this block even if a Tween
        // handle keeps the state alive.
        if (onComplete) {
            auto cb = std::move(onComplete);
            cb();
        }
    }
    // False once done.
    bool Step(float dt) {
        if (!active) return false;
        // A destroyed entity ends the tween without calling onComplete.
        if (!entity) {
            active = false;
            return false;
        }
        // Time left over from the delay goes into the movement: with 0.01 s of delay left and a dt
        // of 0.016, the tween starts 0.006 s in.
        if (delay > 0) {
            delay -= dt;
            if (delay > 0) return true;
            dt = -delay;
            delay = 0;
        }
        elapsed += dt;
        if (elapsed >= duration) {
            Finish();
            return false;
        }
        float t = elapsed / duration;
        ApplyAt(useCurve ? curve.Evaluate(t) : EaseValue(ease, t));
        return true;
    }
};

class TweenSystem : public System {
public:
    explicit TweenSystem(World&) {}
    void Add(std::shared_ptr<TweenState> s) { tweens_.push_back(std::move(s)); }
    void PostUpdate() override {
        if (tweens_.empty()) return;
        float scaled = Time::DeltaTime(), unscaled = Time::UnscaledDeltaTime();
        // Completion callbacks may start new tweens: step a snapshot.
        auto running = tweens_;
        // A tween killed by an earlier callback in this pass is still in the snapshot, but its
        // Step returns at once.
        for (auto& s : running) s->Step(s->unscaled ? unscaled : scaled);
        // Tweens added by callbacks are kept here and take their first step in the next pass.
        std::erase_if(tweens_, [](const std::shared_ptr<TweenState>& s) { return !s->active; });
    }

private:
    std::vector<std::shared_ptr<TweenState>> tweens_;
};
ENGINE_REGISTER_SYSTEM(TweenSystem);

float EaseValue(Ease ease, float t) {
    t = Math::Clamp01(t);
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return t * (2 - t);
        // Two parabolas meeting at 0.5: t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: return 1 - (1 - t) * (1 - t) * (1 - t);
        case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - 4 * (1 - t) * (1 - t) * (1 - t);
        case Ease::InSine: return 1 - std::cos(t * Math::PI / 2);
        case Ease::OutSine: return std::sin(t * Math::PI / 2);
        case Ease::InOutSine: return 0.5f * (1 - std::cos(Math::PI * t));
        // c3 = c1 + 1 makes the curve start at 0, where u is -1. It passes 1 on the way, about
        // 1.088 at t = 0.5, and settles back to 1.
        case Ease::OutBack: {
            const float c1 = 1.70158f, c3 = c1 + 1;
            float u = t - 1;
            return 1 + c3 * u * u * u + c1 * u * u;
        }
    }
    return t;
}

// The start rotation is read here, not when a delay ends, so turns made by others during the delay
// are overwritten. Slerp takes the shorter way round: from 0 to 270 degrees turns back by 90.
Tween Tween::Rotate(Transform& target, const Vec3& eulerDegrees, float duration, Ease ease, bool local) {
    auto s = std::make_shared<TweenState>();
    s->entity.Reset(&target.GetEntity());
    s->local = local;
    s->from = local ? target.LocalRotation() : target.Rotation();
    s->toEuler = eulerDegrees;
    s->duration = duration;
    s->ease = ease;
    if (duration <= 0) {
        s->Finish();
        return Tween(s);
    }
    if (auto* sys = World::Get().GetSystem<TweenSystem>()) sys->Add(s);
    return Tween(s);
}

Tween Tween::Scale(Transform& target, const Vec3& from, const Vec3& to, float duration, Ease ease) {
    auto s = std::make_shared<TweenState>();
    s->kind = TweenState::Kind::Scale;
    s->entity.Reset(&target.GetEntity());
    s->fromScale = from;
    s->toScale = to;
    s->duration = duration;
    s->ease = ease;
    target.SetLocalScale(from);
    if (duration <= 0) {
        s->Finish();
        return Tween(s);
    }
    if (auto* sys = World::Get().GetSystem<TweenSystem>()) sys->Add(s);
    return Tween(s);
}

// Replaces whatever delay is left. On a tween already moving it holds the transform where it is
// for that time, since elapsed stands still meanwhile.
Tween& Tween::SetDelay(float seconds) {
    if (state_ && state_->active) state_->delay = seconds;
    return *this;
}

Tween& Tween::SetEase(const AnimationCurve& curve) {
    if (state_) {
        state_->curve = curve;
        state_->useCurve = true;
    }
    return *this;
}

Tween& Tween::SetUnscaled(bool unscaled) {
    if (state_) state_->unscaled = unscaled;
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    if (state_ && state_->active) state_->onComplete = std::move(callback);
    return *this;
}

void Tween::Kill(bool complete) {
    if (!state_ || !state_->active) return;
    if (complete) state_->Finish();
    else state_->active = false;
}

bool Tween::IsActive() const { return state_ && state_->active; }

}  // namespace engine
