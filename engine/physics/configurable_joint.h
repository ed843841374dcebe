#pragma once
// "ConfigurableJoint": ties its entity's rigid body to `connectedBody` (or to the world) at `anchor`,
// with a cone of swing and a twist range about `axis` — what a ragdoll's limbs need.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

class Rigidbody;
class PhysicsWorld;
namespace detail {
struct JointSlot;
}

class ConfigurableJoint : public Component {
public:
    ~ConfigurableJoint() override;

    Rigidbody* ConnectedBody() const { return connectedBody_.Get(); }
    void SetConnectedBody(Rigidbody* body);
    const Vec3& Anchor() const { return anchor_; }  // own entity's local space
    void SetAnchor(const Vec3& anchor);
    // Limits in degrees: twist about `axis`, swing about the two axes across it.
    void SetLimits(float twist, float swingY, float swingZ);
    float TwistLimit() const { return angularXLimit_; }
    float SwingYLimit() const { return angularYLimit_; }
    float SwingZLimit() const { return angularZLimit_; }
    const Vec3& Axis() const { return axis_; }
    const Vec3& SecondaryAxis() const { return secondaryAxis_; }
    bool EnableCollision() const { return enableCollision_; }

    void Reflect(Fields& f) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    void Rebuild();
    detail::JointSlot* slot_ = nullptr;
    PhysicsWorld* world_ = nullptr;
    Ref<Rigidbody> connectedBody_;
    Vec3 anchor_{0, 0, 0};
    Vec3 axis_{1, 0, 0};
    Vec3 secondaryAxis_{0, 1, 0};
    float angularXLimit_ = 30;
    float angularYLimit_ = 45;
    float angularZLimit_ = 45;
    bool enableCollision_ = false;
};

}  // namespace engine
