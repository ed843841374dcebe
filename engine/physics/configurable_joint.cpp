/*
 * Registers a joint with the physics world while it is enabled and keeps its settings within
 * usable ranges. Changes made through the setters take effect by unregistering and registering the
 * joint again, and only when it is already in a world. Values read from content are checked in
 * Reflect instead, which reports errors.
 */
#include "engine/physics/configurable_joint.h"

#include "engine/content/fields.h"
#include "engine/content/registry.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(ConfigurableJoint);

ConfigurableJoint::~ConfigurableJoint() {
    if (world_) world_->Unregister(*this);
}

void ConfigurableJoint::OnEnable() {
    if (auto* p = PhysicsWorld::Current()) p->Register(*this);
}

void ConfigurableJoint::OnDisable() {
    if (world_) world_->Unregister(*this);
}

void ConfigurableJoint::Rebuild() {
    if (!world_) return;
    // Held in a local so that registering again does not depend on world_ keeping its value
    // through Unregister.
    PhysicsWorld* w = world_;
    w->Unregister(*this);
    w->Register(*this);
}

void ConfigurableJoint::SetConnectedBody(Rigidbody* body) {
    connectedBody_.Reset(body);
    Rebuild();
}

void ConfigurableJoint::SetAnchor(const Vec3& anchor) {
    anchor_ = anchor;
    Rebuild();
}

void ConfigurableJoint::SetLimits(float twist, float swingY, float swingZ) {
    // Out-of-range limits are clamped silently here: 200 becomes 180 and -5 becomes 0.
    angularXLimit_ = std::clamp(twist, 0.0f, 180.0f);
    angularYLimit_ = std::clamp(swingY, 0.0f, 180.0f);
    angularZLimit_ = std::clamp(swingZ, 0.0f, 180.0f);
    Rebuild();
}

void ConfigurableJoint::Reflect(Fields& f) {
    f("connectedBody", connectedBody_)("anchor", anchor_)("axis", axis_)("secondaryAxis", secondaryAxis_)(
        "angularXLimit", angularXLimit_)("angularYLimit", angularYLimit_)("angularZLimit", angularZLimit_)(
        "enableCollision", enableCollision_);
    // The checks below report through the read context, so they run only when fields are being
    // read.
    if (!f.Reading()) return;
    auto& c = *f.Context();
    for (float v : {angularXLimit_, angularYLimit_, angularZLimit_})
        if (v < 0 || v > 180) {
            c.Error("angular limits must lie in 0..180 degrees");
            break;
        }
    // A zero axis has no direction to twist about. After the error it falls back to x, so later
    // code still gets a usable axis.
    if (glm::length(axis_) == 0) {
        PathScope s(c, "axis");
        c.Error("axis must not be zero");
        axis_ = {1, 0, 0};
    }
}

}  // namespace engine
