/*
 * Runs the Rigidbody component on top of the Bullet body in slot_. Enabling registers it with the
 * current PhysicsWorld, and disabling or destroying it unregisters it. Property setters mostly
 * store the value and report it through BodyChanged, while velocities, forces and teleports go
 * straight to the Bullet body. Without a slot, velocities are kept in fields, placement goes to
 * the transform and forces are dropped.
 */
#include "engine/physics/rigidbody.h"

#include <cmath>

#include "engine/content/json.h"
#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/physics/bullet_bridge.h"
#include "engine/physics/physics_world.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Rigidbody);

using detail::FromBt;
using detail::ToBt;

namespace {
struct ConstraintName {
    const char* name;
    std::uint32_t bits;
};
// The order matters: Write relies on entries 1 to 6 being the single axes, with None before them
// and the combined names after.
constexpr ConstraintName kConstraintNames[] = {
    {"None", RigidbodyConstraints::None},
    {"FreezePositionX", RigidbodyConstraints::FreezePositionX},
    {"FreezePositionY", RigidbodyConstraints::FreezePositionY},
    {"FreezePositionZ", RigidbodyConstraints::FreezePositionZ},
    {"FreezeRotationX", RigidbodyConstraints::FreezeRotationX},
    {"FreezeRotationY", RigidbodyConstraints::FreezeRotationY},
    {"FreezeRotationZ", RigidbodyConstraints::FreezeRotationZ},
    {"FreezePosition", RigidbodyConstraints::FreezePosition},
    {"FreezeRotation", RigidbodyConstraints::FreezeRotation},
    {"FreezeAll", RigidbodyConstraints::FreezeAll},
};

// Adds the bits of one name to those already gathered. A failure is reported to the context and
// leaves the bits as they were.
bool AddConstraintName(const Json& j, std::uint32_t& bits, ReadContext& c) {
    if (!j.is_string()) {
        c.Error(std::string("expected a constraint name, got ") + JsonTypeName(j));
        return false;
    }
    for (auto& n : kConstraintNames)
        if (j.get<std::string>() == n.name) {
            bits |= n.bits;
            return true;
        }
    c.Error("unknown constraint \"" + j.get<std::string>() + "\"");
    return false;
}
}  // namespace

// Accepts a single name or a list, whose bits are joined: ["FreezeRotation", "FreezePositionY"]
// gives 112 | 4 = 116. If any entry is bad, v keeps its former value.
void FieldCodec<RigidbodyConstraints>::Read(const Json& j, RigidbodyConstraints& v, ReadContext& c) {
    std::uint32_t bits = 0;
    if (j.is_array()) {
        bool ok = true;
        for (std::size_t i = 0; i < j.size(); ++i) {
            PathScope s(c, std::to_string(i));
            // The call stands before "&& ok" so that later entries are still checked, and their
            // errors reported, after one has failed.
            ok = AddConstraintName(j[i], bits, c) && ok;
        }
        if (ok) v.bits = bits;
    } else if (AddConstraintName(j, bits, c)) {
        v.bits = bits;
    }
}

// Writes single axes only, so FreezeRotation comes out as its three axis names and no constraints
// as an empty list. Reading that list gives the same bits back.
void FieldCodec<RigidbodyConstraints>::Write(const RigidbodyConstraints& v, Json& out) {
    out = Json::array();
    for (std::size_t i = 1; i <= 6; ++i)
        if (v.bits & kConstraintNames[i].bits) out.push_back(kConstraintNames[i].name);
}

Rigidbody::~Rigidbody() {
    if (world_) world_->Unregister(*this);
}

void Rigidbody::OnEnable() {
    // With no current world the body stays unregistered and works from its own fields and the
    // transform.
    if (auto* p = PhysicsWorld::Current()) p->Register(*this);
}

void Rigidbody::OnDisable() {
    if (world_) world_->Unregister(*this);
}

void Rigidbody::Reflect(Fields& f) {
    f("mass", mass_)("drag", drag_)("angularDrag", angularDrag_)("useGravity", useGravity_)("isKinematic", isKinematic_)(
        "constraints", constraints_)("maxLinearVelocity", maxLinearVelocity_)("maxAngularVelocity", maxAngularVelocity_);
    if (!f.Reading()) return;
    auto& c = *f.Context();
    if (!(mass_ > 0)) {
        PathScope s(c, "mass");
        c.Error("mass must be positive, got " + std::to_string(mass_));
        mass_ = 1;
    }
    if (drag_ < 0 || angularDrag_ < 0) c.Error("drag must not be negative");
    if (!(maxLinearVelocity_ >= 0) || !(maxAngularVelocity_ >= 0)) c.Error("speed caps must not be negative");
}

void Rigidbody::SetMass(float mass) {
    // The negated test also refuses NaN.
    if (!(mass > 0)) {
        Log::Error("\"" + GetEntity().Path() + "\": rigid body mass must be positive, got " + std::to_string(mass));
        return;
    }
    mass_ = mass;
    if (world_) world_->BodyChanged(*this);
}

void Rigidbody::SetIsKinematic(bool kinematic) {
    if (isKinematic_ == kinematic) return;
    // Both velocities are read before the switch, because BodyChanged may alter the body. They can
    // be put back only once isKinematic_ is false, since the velocity setters ignore a kinematic
    // body that has a slot.
    Vec3 v = Velocity(), w = AngularVelocity();
    isKinematic_ = kinematic;
    if (world_) world_->BodyChanged(*this);
    // A body let go keeps moving as it was moved while kinematic.
    if (!kinematic && slot_) {
        SetVelocity(v);
        SetAngularVelocity(w);
    }
}

void Rigidbody::SetUseGravity(bool use) {
    if (useGravity_ == use) return;
    useGravity_ = use;
    if (world_) world_->BodyChanged(*this);
}

void Rigidbody::SetConstraints(std::uint32_t bits) {
    // Drops bits that are no constraint, so constraints_ holds only bits 1 to 6.
    constraints_.bits = bits & RigidbodyConstraints::FreezeAll;
    if (world_) world_->BodyChanged(*this);
}

void Rigidbody::SetFreezeRotation(bool freeze) {
    SetConstraints(freeze ? constraints_.bits | RigidbodyConstraints::FreezeRotation
                          : constraints_.bits & ~std::uint32_t(RigidbodyConstraints::FreezeRotation));
}

void Rigidbody::SetDrag(float drag) {
    // NaN becomes 0 as well, because std::max returns its first argument unless the second
    // compares greater.
    drag_ = std::max(0.0f, drag);
    if (world_) world_->BodyChanged(*this);
}

void Rigidbody::SetAngularDrag(float drag) {
    angularDrag_ = std::max(0.0f, drag);
    if (world_) world_->BodyChanged(*this);
}

// The caps are only stored, without BodyChanged, as they are applied after a step rather than
// being a setting of the Bullet body.
void Rigidbody::SetMaxLinearVelocity(float speed) { maxLinearVelocity_ = std::max(0.0f, speed); }
void Rigidbody::SetMaxAngularVelocity(float speed) { maxAngularVelocity_ = std::max(0.0f, speed); }

Vec3 Rigidbody::Velocity() const { return slot_ ? FromBt(slot_->body->getLinearVelocity()) : velocity_; }

void Rigidbody::SetVelocity(const Vec3& v) {
    if (!slot_) {
        velocity_ = v;
        return;
    }
    if (isKinematic_) return;
    // Bullet's linear factor is a multiplier per world axis, so an axis with factor 0 takes
    // nothing from the new velocity.
    slot_->body->setLinearVelocity(ToBt(v) * slot_->body->getLinearFactor());
    // Setting a zero velocity does not wake a sleeping body.
    if (glm::length(v) > 0) slot_->body->activate(true);
}

Vec3 Rigidbody::AngularVelocity() const { return slot_ ? FromBt(slot_->body->getAngularVelocity()) : angularVelocity_; }

void Rigidbody::SetAngularVelocity(const Vec3& w) {
    if (!slot_) {
        angularVelocity_ = w;
        return;
    }
    if (isKinematic_) return;
    slot_->body->setAngularVelocity(ToBt(w) * slot_->body->getAngularFactor());
    if (glm::length(w) > 0) slot_->body->activate(true);
}

// Adds the spin's share, the cross product of the angular velocity and the offset from the centre
// of mass. Turning at (0, 0, 2) with an offset of (1, 0, 0) adds (0, 2, 0).
Vec3 Rigidbody::GetPointVelocity(const Vec3& p) const {
    return Velocity() + glm::cross(AngularVelocity(), p - WorldCenterOfMass());
}

Vec3 Rigidbody::Position() const {
    if (!slot_) return GetEntity().GetTransform().Position();
    const btTransform& f = slot_->body->getWorldTransform();
    // Bullet places a body by its centre of mass, so the rotated offset is taken off to get the
    // entity's origin. A frame at (0, 5, 0), unrotated, with com (0, 1, 0) gives (0, 4, 0).
    return FromBt(f.getOrigin()) - FromBt(f.getRotation()) * slot_->com;
}

Quat Rigidbody::Rotation() const {
    return slot_ ? FromBt(slot_->body->getWorldTransform().getRotation()) : GetEntity().GetTransform().Rotation();
}

void Rigidbody::SetPosition(const Vec3& p) {
    auto& t = GetEntity().GetTransform();
    t.SetPosition(p);
    if (!slot_) return;
    btTransform frame = detail::BodyFrame(p, Rotation(), slot_->com);
    slot_->body->setWorldTransform(frame);
    // Bullet derives a kinematic body's velocity from the distance between its interpolation and
    // world transforms. Setting both keeps a teleport from counting as motion.
    slot_->body->setInterpolationWorldTransform(frame);
    slot_->body->setCenterOfMassTransform(frame);
    // Must come after the transform has been changed, so that the recorded matrix is the one
    // belonging to the new placement.
    slot_->lastMatrix = t.LocalToWorld();
    slot_->body->activate(true);
}

void Rigidbody::SetRotation(const Quat& r) {
    auto& t = GetEntity().GetTransform();
    // Taken before the turn, because the rotation is about the entity's origin and not the centre
    // of mass. BodyFrame then works out where the centre of mass goes, and the transform is set to
    // this same origin below.
    Vec3 p = Position();
    t.SetRotation(r);
    if (!slot_) return;
    btTransform frame = detail::BodyFrame(p, glm::normalize(r), slot_->com);
    slot_->body->setWorldTransform(frame);
    slot_->body->setInterpolationWorldTransform(frame);
    slot_->body->setCenterOfMassTransform(frame);
    t.SetPosition(p);
    slot_->lastMatrix = t.LocalToWorld();
    slot_->body->activate(true);
}

void Rigidbody::MovePosition(const Vec3& p) {
    if (!slot_) {
        GetEntity().GetTransform().SetPosition(p);
        return;
    }
    // Only notes the target for the next step; a second call before then replaces the first. Moves
    // and turns have separate flags, so both can be pending together.
    slot_->hasMove = true;
    slot_->movePosition = p;
}

void Rigidbody::MoveRotation(const Quat& r) {
    if (!slot_) {
        GetEntity().GetTransform().SetRotation(r);
        return;
    }
    slot_->hasTurn = true;
    slot_->moveRotation = r;
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
    // Without a slot, or while kinematic, the force is dropped and not kept for later.
    if (!slot_ || isKinematic_) return;
    btRigidBody& b = *slot_->body;
    btVector3 f = ToBt(force);
    switch (mode) {
        case ForceMode::Force: b.applyCentralForce(f); break;
        // Multiplying by the mass cancels Bullet's division by it: an acceleration of 3 on a mass
        // of 4 is a force of 12, which again gives 3.
        case ForceMode::Acceleration: b.applyCentralForce(f * mass_); break;
        case ForceMode::Impulse: b.applyCentralImpulse(f); break;
        // Bullet applies the linear factor itself for forces and impulses, but not in
        // setLinearVelocity, so it is applied here.
        case ForceMode::VelocityChange: b.setLinearVelocity(b.getLinearVelocity() + f * b.getLinearFactor()); break;
    }
    b.activate(true);
}

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
    if (!slot_ || isKinematic_) return;
    btRigidBody& b = *slot_->body;
    btVector3 t = ToBt(torque);
    switch (mode) {
        case ForceMode::Force: b.applyTorque(t); break;
        case ForceMode::Acceleration: {
            btMatrix3x3 inertia = b.getInvInertiaTensorWorld();
            // Scale by the inertia tensor (the inverse of the inverse; axes without inertia stay still).
            btVector3 diag = b.getInvInertiaDiagLocal();
            // The matrix named inertia is the inverse tensor in world axes, so inverting it gives
            // the torque for the wanted angular acceleration. A zero on the diagonal would make it
            // singular; then no torque is applied at all.
            if (diag.x() > 0 && diag.y() > 0 && diag.z() > 0) b.applyTorque(inertia.inverse() * t);
            break;
        }
        case ForceMode::Impulse: b.applyTorqueImpulse(t); break;
        case ForceMode::VelocityChange: b.setAngularVelocity(b.getAngularVelocity() + t * b.getAngularFactor()); break;
    }
    b.activate(true);
}

void Rigidbody::AddForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode) {
    if (!slot_ || isKinematic_) return;
    btRigidBody& b = *slot_->body;
    // Bullet expects the point as an offset from the centre of mass, in world axes.
    btVector3 rel = ToBt(worldPoint - WorldCenterOfMass());
    btVector3 f = ToBt(force);
    switch (mode) {
        case ForceMode::Force: b.applyForce(f, rel); break;
        case ForceMode::Acceleration: b.applyForce(f * mass_, rel); break;
        case ForceMode::Impulse: b.applyImpulse(f, rel); break;
        // An impulse of f times the mass changes the linear velocity by f whatever the mass; the
        // spin it adds still depends on the offset and the inertia.
        case ForceMode::VelocityChange: b.applyImpulse(f * mass_, rel); break;
    }
    b.activate(true);
}

void Rigidbody::Sleep() {
    if (!slot_) return;
    btRigidBody& b = *slot_->body;
    // Velocities are cleared first so that the body does not resume its old motion when woken.
    b.setLinearVelocity(btVector3(0, 0, 0));
    b.setAngularVelocity(btVector3(0, 0, 0));
    b.setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    if (slot_) slot_->body->activate(true);
}

// A body without a slot counts as awake.
bool Rigidbody::IsSleeping() const { return slot_ && !slot_->body->isActive(); }

Vec3 Rigidbody::CenterOfMass() const { return slot_ ? slot_->com : centerOfMass_; }

void Rigidbody::SetCenterOfMass(const Vec3& local) {
    customCenterOfMass_ = true;
    centerOfMass_ = local;
    if (world_) world_->BodyChanged(*this, true);
}

void Rigidbody::ResetCenterOfMass() {
    customCenterOfMass_ = false;
    if (world_) world_->BodyChanged(*this, true);
}

Vec3 Rigidbody::WorldCenterOfMass() const { return Position() + Rotation() * CenterOfMass(); }

}  // namespace engine
