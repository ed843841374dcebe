/*
 * Switches a group of rigid bodies between kinematic and dynamic as one. Collect stores references
 * to the bodies below the entity, and Apply pushes the limp state and the speed cap to those still
 * alive. Reading fields only stores them; Awake is what first applies them.
 */
#include "engine/physics/ragdoll.h"

#include "engine/content/fields.h"
#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/physics/rigidbody.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Ragdoll);

void Ragdoll::Reflect(Fields& f) {
    f("limp", limp_)("maxSpeed", maxSpeed_);
    if (f.Reading() && maxSpeed_ < 0) {
        PathScope s(*f.Context(), "maxSpeed");
        f.Context()->Error("maxSpeed must not be negative");
        maxSpeed_ = 0;
    }
}

void Ragdoll::Awake() {
    Collect();
    Apply();
}

void Ragdoll::Collect() {
    bodies_.clear();
    for (auto* rb : GetEntity().GetComponentsInChildren<Rigidbody>(true)) bodies_.emplace_back(rb);
}

void Ragdoll::SetLimp(bool limp) {
    limp_ = limp;
    // Covers a call made before Awake has collected anything. A list that already has entries is
    // not refreshed.
    if (bodies_.empty()) Collect();
    Apply();
}

void Ragdoll::SetMaxSpeed(float speed) {
    maxSpeed_ = std::max(0.0f, speed);
    Apply();
}

void Ragdoll::Apply() {
    for (auto& r : bodies_) {
        Rigidbody* rb = r.Get();
        if (!rb) continue;
        rb->SetIsKinematic(!limp_);
        // Zero means "no cap" only in this class, so it is turned into infinity; passed on as it
        // is, it would be a cap of zero speed.
        rb->SetMaxLinearVelocity(limp_ && maxSpeed_ > 0 ? maxSpeed_ : std::numeric_limits<float>::infinity());
        if (limp_) rb->WakeUp();
    }
}

std::vector<Rigidbody*> Ragdoll::Bodies() const {
    std::vector<Rigidbody*> out;
    for (auto& r : bodies_)
        if (Rigidbody* rb = r.Get()) out.push_back(rb);
    return out;
}

Rigidbody* Ragdoll::Hips() const {
    for (auto& r : bodies_)
        if (Rigidbody* rb = r.Get()) return rb;
    return nullptr;
}

}  // namespace engine
