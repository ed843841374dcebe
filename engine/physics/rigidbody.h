#pragma once
// "Rigidbody": makes its entity (and the colliders on it and below it) move under physics.
// Kinematic bodies move only where the game puts them; MovePosition / MoveRotation are physics moves
// applied at the next step (a kinematic body then carries what rests on it by friction), while
// SetPosition / SetRotation (or moving the transform) teleport.
#include <cstdint>
#include <limits>

#include "engine/content/enum.h"
#include "engine/content/fields.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class PhysicsWorld;
namespace detail {
struct BodySlot;
}

ENGINE_ENUM(ForceMode, Force, Acceleration, Impulse, VelocityChange)

// Frozen axes, in world space. Authored as a list of names, e.g. ["FreezeRotation", "FreezePositionY"].
struct RigidbodyConstraints {
    enum : std::uint32_t {
        None = 0,
        FreezePositionX = 1 << 1,
        FreezePositionY = 1 << 2,
        FreezePositionZ = 1 << 3,
        FreezeRotationX = 1 << 4,
        FreezeRotationY = 1 << 5,
        FreezeRotationZ = 1 << 6,
        FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
        FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
        FreezeAll = FreezePosition | FreezeRotation,
    };
    std::uint32_t bits = None;
};

template <>
struct FieldCodec<RigidbodyConstraints> {
    static void Read(const Json& j, RigidbodyConstraints& v, ReadContext& c);
    static void Write(const RigidbodyConstraints& v, Json& out);
};

class Rigidbody : public Component {
public:
    ~Rigidbody() override;

    float Mass() const { return mass_; }
    void SetMass(float mass);  // > 0
    bool IsKinematic() const { return isKinematic_; }
    void SetIsKinematic(bool kinematic);
    bool UseGravity() const { return useGravity_; }
    void SetUseGravity(bool use);
    std::uint32_t Constraints() const { return constraints_.bits; }
    void SetConstraints(std::uint32_t bits);
    bool FreezeRotation() const { return (constraints_.bits & RigidbodyConstraints::FreezeRotation) == RigidbodyConstraints::FreezeRotation; }
    void SetFreezeRotation(bool freeze);
    float Drag() const { return drag_; }
    void SetDrag(float drag);
    float AngularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);
    // Speed caps applied after every step (the ragdoll caps its parts with these).
    float MaxLinearVelocity() const { return maxLinearVelocity_; }
    void SetMaxLinearVelocity(float speed);
    float MaxAngularVelocity() const { return maxAngularVelocity_; }  // radians per second
    void SetMaxAngularVelocity(float speed);

    Vec3 Velocity() const;
    void SetVelocity(const Vec3& v);  // ignored by kinematic bodies
    Vec3 AngularVelocity() const;     // radians per second, world axes
    void SetAngularVelocity(const Vec3& w);
    Vec3 GetPointVelocity(const Vec3& worldPoint) const;

    // The body's placement (its entity's origin), which the transform follows after each step.
    Vec3 Position() const;
    Quat Rotation() const;
    void SetPosition(const Vec3& p);
    void SetRotation(const Quat& r);
    void MovePosition(const Vec3& p);
    void MoveRotation(const Quat& r);

    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode = ForceMode::Force);

    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    // Centre of mass relative to the entity's origin in its rotated frame (unscaled). Automatic
    // (the volume-weighted centre of the solid colliders) until set.
    Vec3 CenterOfMass() const;
    void SetCenterOfMass(const Vec3& local);
    void ResetCenterOfMass();
    Vec3 WorldCenterOfMass() const;

    void Reflect(Fields& f) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    detail::BodySlot* slot_ = nullptr;
    PhysicsWorld* world_ = nullptr;
    float mass_ = 1;
    float drag_ = 0;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    RigidbodyConstraints constraints_;
    float maxLinearVelocity_ = std::numeric_limits<float>::infinity();
    float maxAngularVelocity_ = 50;
    Vec3 velocity_{0, 0, 0};         // kept while not in a physics world
    Vec3 angularVelocity_{0, 0, 0};
    bool customCenterOfMass_ = false;
    Vec3 centerOfMass_{0, 0, 0};
};

}  // namespace engine
