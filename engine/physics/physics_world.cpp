/*
 * Keeps a Bullet world in step with the registered colliders, rigidbodies and joints. Registration
 * gives a component a slot that owns its Bullet objects; a collider goes to the nearest registered
 * body at or above its entity, or becomes a static object. A fixed step pushes transforms changed
 * by the game into Bullet, applies requested moves, simulates, writes bodies back to their
 * transforms and then delivers contact events. Stored matrices tell the game's changes from the
 * write-back's own. Layer masks are copied into the slots, so changing them calls for a refresh
 * that re-adds the objects.
 */
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/content/assets.h"
#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/physics_settings.h"
#include "engine/physics/physics_world_impl.h"
#include "engine/physics/rigidbody.h"

namespace engine {

ENGINE_REGISTER_SYSTEM(PhysicsWorld);

using namespace detail;

namespace {

const PhysicMaterial& DefaultMaterial() {
    static const PhysicMaterial m;
    return m;
}

// Replaces Bullet's friction rule with the combine modes of the two materials; if either object
// has no slot, the plain product is used. Values of 0.6 and 0.2, both Average, give 0.4. The
// combined result is capped at 10.
btScalar CombineFriction(const btCollisionObject* a, const btCollisionObject* b) {
    auto *sa = SlotOf(a), *sb = SlotOf(b);
    if (!sa || !sb) return a->getFriction() * b->getFriction();
    return std::min<btScalar>(PhysicMaterial::Combine(a->getFriction(), b->getFriction(), sa->frictionCombine, sb->frictionCombine), 10);
}

btScalar CombineRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    auto *sa = SlotOf(a), *sb = SlotOf(b);
    if (!sa || !sb) return a->getRestitution() * b->getRestitution();
    return PhysicMaterial::Combine(a->getRestitution(), b->getRestitution(), sa->bounceCombine, sb->bounceCombine);
}

// Lets the layer masks and body rules decide which broadphase pairs exist. Bullet asks when a pair
// is formed, not on each step, so a changed rule needs the objects re-added.
struct Filter : btOverlapFilterCallback {
    explicit Filter(PhysicsWorld::Impl& i) : impl(i) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* a = SlotOf(static_cast<btCollisionObject*>(p0->m_clientObject));
        auto* b = SlotOf(static_cast<btCollisionObject*>(p1->m_clientObject));
        return a && b && impl.PairAllowed(*a, *b);
    }
    PhysicsWorld::Impl& impl;
};

// Unity-style drag (a fraction of the speed lost per second) as Bullet's damping factor.
btScalar Damping(float drag, float dt) {
    if (drag <= 0) return 0;
    // Bullet scales velocity by (1 - damping) to the power dt in a step, so damping is chosen to
    // make that equal 1 - drag * dt. Drag 1 at dt 0.02 keeps 0.98 a step; 0.98 to the 50th is
    // about 0.364 a second, so damping is about 0.636. A drag of 1 / dt or more stops the body in
    // one step.
    double keep = std::max(0.0, 1.0 - double(drag) * dt);
    return btScalar(std::clamp(1.0 - std::pow(keep, 1.0 / dt), 0.0, 1.0));
}

// Number of ancestors, 0 for a root. Bodies are sorted by it so that a parent is written back
// before its children.
int Depth(const Entity& e) {
    int d = 0;
    for (const Transform* t = e.GetTransform().Parent(); t; t = t->Parent()) ++d;
    return d;
}

Vec3 AbsScale(const Entity& e) { return glm::abs(e.GetTransform().LossyScale()); }

// Scaled volume, used as the weight of a collider in its body's centre of mass. A mesh counts as
// its bounding box, with each side at least 1e-3 so that a flat mesh still has weight; a missing
// mesh counts as 0.
float Volume(const ShapeDesc& d, const Vec3& s) {
    switch (d.kind) {
        case ShapeDesc::Kind::Box: return d.size.x * d.size.y * d.size.z * s.x * s.y * s.z;
        case ShapeDesc::Kind::Sphere: {
            float r = d.radius * std::max({s.x, s.y, s.z});
            return 4.18879f * r * r * r;
        }
        case ShapeDesc::Kind::Capsule: {
            float r = d.radius * std::max(s[(d.direction + 1) % 3], s[(d.direction + 2) % 3]);
            float cyl = std::max(0.0f, d.height * s[d.direction] - 2 * r);
            return 4.18879f * r * r * r + Math::PI * r * r * cyl;
        }
        default: {
            if (!d.mesh || d.mesh->vertices.empty()) return 0;
            Vec3 lo = d.mesh->vertices[0], hi = lo;
            for (auto& v : d.mesh->vertices) lo = glm::min(lo, v), hi = glm::max(hi, v);
            Vec3 e = (hi - lo) * s;
            return std::max(e.x, 1e-3f) * std::max(e.y, 1e-3f) * std::max(e.z, 1e-3f);
        }
    }
}

}  // namespace

// ---- Impl: settings and filtering -----------------------------------------------------------

PhysicsWorld::Impl::Impl(PhysicsWorld& o) : owner(o) {
    std::fill(std::begin(matrix), std::end(matrix), 0xFFFFFFFFu);
    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
    filter = std::make_unique<Filter>(*this);
    world->getPairCache()->setOverlapFilterCallback(filter.get());
    // Static objects are refreshed by hand when they move.
    world->setForceUpdateAllAabbs(false);
    world->setGravity(ToBt(gravity));
    // These hooks are global in Bullet and shared by all worlds; the functions read what they need
    // from the two objects and so don't depend on this one.
    gCalculateCombinedFrictionCallback = &CombineFriction;
    gCalculateCombinedRestitutionCallback = &CombineRestitution;
}

// Takes everything out of the Bullet world before it is freed, and clears the back pointers so
// that components living longer don't reach a dead slot. Constraints go first because they refer
// to bodies, and the world goes before the shapes and bodies it was using.
PhysicsWorld::Impl::~Impl() {
    tearingDown = true;
    for (auto& j : joints) {
        if (j->constraint) world->removeConstraint(j->constraint.get());
        if (j->joint) j->joint->slot_ = nullptr, j->joint->world_ = nullptr;
    }
    for (auto& c : colliders) {
        if (c->object && c->inWorld) world->removeCollisionObject(c->object.get());
        if (c->collider) {
            c->collider->GetEntity().GetTransform().RemoveObserver(*c);
            c->collider->slot_ = nullptr, c->collider->world_ = nullptr;
        }
    }
    for (auto& b : bodySlots) {
        if (b->inWorld) world->removeRigidBody(b->body.get());
        if (b->rb) b->rb->slot_ = nullptr, b->rb->world_ = nullptr;
    }
    joints.clear();
    world.reset();
    colliders.clear();
    bodySlots.clear();
}

void PhysicsWorld::Impl::EnsureSettings() {
    if (settingsLoaded) return;
    // Set before loading, so a missing or broken file is tried once and the defaults then hold.
    settingsLoaded = true;
    if (!Assets::Exists("physics.json")) return;
    auto s = Assets::Load<PhysicsSettings>("physics.json");
    if (!s) return;  // the error is logged; defaults stay
    gravity = s->gravity;
    world->setGravity(ToBt(gravity));
    queriesHitTriggers = s->queriesHitTriggers;
    for (auto& pair : s->ignore) {
        if (pair.size() != 2) continue;
        int a = s->LayerIndex(pair[0]), b = s->LayerIndex(pair[1]);
        if (a < 0 || b < 0) continue;
        // Both directions are cleared to keep the matrix symmetric: layers 3 and 5 clear bit 5 in
        // row 3 and bit 3 in row 5.
        matrix[a] &= ~(1u << b);
        matrix[b] &= ~(1u << a);
    }
    RefreshAllFilters();
}

// Copies the matrix into the slots and re-adds the objects, because Bullet filters a pair when it
// is formed: overlaps already known would keep the old answer. Colliders of a body go through
// RefreshBody.
void PhysicsWorld::Impl::RefreshAllFilters() {
    for (auto& c : colliders)
        if (!c->body && c->object) {
            c->objectSlot.collidesWith = matrix[c->layer];
            RemoveOwnObject(*c);
            AddOwnObject(*c);
        }
    for (auto* b : bodies) RefreshBody(*b);
}

bool PhysicsWorld::Impl::PairAllowed(const ObjectSlot& a, const ObjectSlot& b) const {
    // Parts of one body, its triggers included, never meet each other.
    if (a.body && a.body == b.body) return false;
    if (!a.body && !b.body) return false;
    bool triggerPair = a.kind == ObjectKind::Trigger || b.kind == ObjectKind::Trigger;
    if (!triggerPair) {
        // Solid pairs need a dynamic body, since nothing else can be pushed; a trigger also
        // notices kinematic ones.
        bool dynA = a.kind == ObjectKind::Body && !a.body->rb->IsKinematic();
        bool dynB = b.kind == ObjectKind::Body && !b.body->rb->IsKinematic();
        if (!dynA && !dynB) return false;
    }
    // One direction is enough because the matrix is symmetric. For a body both masks are unions
    // over its solid colliders, so this passes if one of them may touch; GatherPairs checks the
    // actual colliders again.
    return (a.collidesWith & b.layers) != 0;
}

// ---- Impl: structure ------------------------------------------------------------------------

BodySlot* PhysicsWorld::Impl::FindBody(const Collider& c) const {
    // The walk starts at the collider's own entity and the first registered body wins. A Rigidbody
    // without a slot is passed over, which Unregister relies on when it hands colliders on.
    for (const Transform* t = &c.GetEntity().GetTransform(); t; t = t->Parent())
        for (auto& comp : t->GetEntity().Components())
            if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->slot_) return rb->slot_;
    return nullptr;
}

// Builds the Bullet shape with the scale baked in, so a change of scale needs a rebuild. On false
// the collider has no shape and callers must not make an object for it. forceConvex turns a
// triangle mesh into its hull.
bool PhysicsWorld::Impl::BuildShape(ColliderSlot& s, const Vec3& scale, bool forceConvex) {
    ShapeDesc d = s.collider->Describe();
    s.shape.reset();
    s.triangles.reset();
    s.volume = Volume(d, scale);
    const float tiny = 1e-4f;
    switch (d.kind) {
        case ShapeDesc::Kind::Box:
            s.shape = std::make_unique<btBoxShape>(ToBt(glm::max(d.size * scale * 0.5f, Vec3(tiny))));
            break;
        case ShapeDesc::Kind::Sphere:
            s.shape = std::make_unique<btSphereShape>(std::max(d.radius * std::max({scale.x, scale.y, scale.z}), tiny));
            break;
        case ShapeDesc::Kind::Capsule: {
            int axis = std::clamp(d.direction, 0, 2);
            float r = std::max(d.radius * std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]), tiny);
            // Bullet's capsule height leaves out the two caps: height 2 with radius 0.5 gives a
            // cylinder of 1. With height 1 nothing is left and a sphere takes its place.
            float cyl = d.height * scale[axis] - 2 * r;
            if (cyl <= tiny) s.shape = std::make_unique<btSphereShape>(r);
            else if (axis == 0) s.shape = std::make_unique<btCapsuleShapeX>(r, cyl);
            else if (axis == 1) s.shape = std::make_unique<btCapsuleShape>(r, cyl);
            else s.shape = std::make_unique<btCapsuleShapeZ>(r, cyl);
            break;
        }
        case ShapeDesc::Kind::ConvexMesh:
        case ShapeDesc::Kind::TriangleMesh: {
            if (!d.mesh) return false;  // a mesh collider made in code gets its mesh next
            if (!d.mesh->Validate().empty()) {
                Log::Error("\"" + s.collider->GetEntity().Path() + "\": mesh collider has no usable triangles; it collides with nothing");
                return false;
            }
            // Bullet's triangle mesh shape is meant for objects that don't move under forces, so a
            // dynamic body gets the hull of the vertices.
            if (d.kind == ShapeDesc::Kind::ConvexMesh || forceConvex) {
                auto hull = std::make_unique<btConvexHullShape>();
                for (auto& v : d.mesh->vertices) hull->addPoint(ToBt(v * scale), false);
                hull->recalcLocalAabb();
                hull->setMargin(0.01f);
                s.shape = std::move(hull);
            } else {
                s.triangles = std::make_unique<btTriangleMesh>();
                auto& m = *d.mesh;
                for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3)
                    s.triangles->addTriangle(ToBt(m.vertices[m.indices[i]] * scale), ToBt(m.vertices[m.indices[i + 1]] * scale),
                                             ToBt(m.vertices[m.indices[i + 2]] * scale));
                s.shape = std::make_unique<btBvhTriangleMeshShape>(s.triangles.get(), true);
            }
            break;
        }
    }
    return true;
}

void PhysicsWorld::Impl::AddOwnObject(ColliderSlot& s) {
    if (!s.object || s.inWorld) return;
    world->addCollisionObject(s.object.get(), btBroadphaseProxy::StaticFilter, btBroadphaseProxy::AllFilter);
    s.inWorld = true;
}

void PhysicsWorld::Impl::RemoveOwnObject(ColliderSlot& s) {
    if (!s.object || !s.inWorld) return;
    if (!s.body && !tearingDown) WakeAround(*s.object);  // nothing may float where it stood
    world->removeCollisionObject(s.object.get());
    s.inWorld = false;
}

// Wakes sleeping dynamic bodies whose bounds come within 0.05 of the object's. A sleeping body
// would otherwise not notice that a static object beneath it has gone or moved.
void PhysicsWorld::Impl::WakeAround(const btCollisionObject& o) {
    btVector3 lo, hi;
    o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
    lo -= btVector3(0.05f, 0.05f, 0.05f);
    hi += btVector3(0.05f, 0.05f, 0.05f);
    for (auto* b : bodies) {
        if (&o == b->body.get() || b->body->isActive() || b->rb->isKinematic_) continue;
        btVector3 blo, bhi;
        b->body->getAabb(blo, bhi);
        if (TestAabbAgainstAabb2(lo, hi, blo, bhi)) b->body->activate(true);
    }
}

void PhysicsWorld::Impl::BuildStatic(ColliderSlot& s) {
    // Out of the world before the object is freed, and the object goes before BuildShape replaces
    // the shape it points to.
    RemoveOwnObject(s);
    s.object.reset();
    Entity& e = s.collider->GetEntity();
    if (!BuildShape(s, AbsScale(e), false)) return;
    const auto& mat = s.collider->Material() ? *s.collider->Material() : DefaultMaterial();
    s.object = std::make_unique<btCollisionObject>();
    s.object->setCollisionShape(s.shape.get());
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (s.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    s.object->setCollisionFlags(flags);
    auto& t = e.GetTransform();
    s.object->setWorldTransform(btTransform(ToBt(t.Rotation()), ToBt(t.TransformPoint(s.collider->Center()))));
    s.object->setActivationState(ISLAND_SLEEPING);
    s.object->setFriction(mat.dynamicFriction);
    s.object->setRestitution(mat.bounciness);
    s.objectSlot = ObjectSlot{s.trigger ? ObjectKind::Trigger : ObjectKind::Static, &s, nullptr, 1u << s.layer, matrix[s.layer],
                              mat.frictionCombine, mat.bounceCombine};
    s.object->setUserPointer(&s.objectSlot);
    s.lastMatrix = t.LocalToWorld();
    AddOwnObject(s);
}

void PhysicsWorld::Impl::Attach(ColliderSlot& s) {
    s.parent = s.collider->GetEntity().GetTransform().Parent();
    s.body = FindBody(*s.collider);
    if (!s.body) {
        BuildStatic(s);
        return;
    }
    auto& list = s.body->colliders;
    // Kept in id order, which is registration order: it settles the child indices and which
    // collider's material the body takes.
    list.insert(std::upper_bound(list.begin(), list.end(), &s, [](auto* x, auto* y) { return x->id < y->id; }), &s);
    RebuildBody(*s.body);
}

void PhysicsWorld::Impl::Detach(ColliderSlot& s) {
    RemoveOwnObject(s);
    s.object.reset();
    if (BodySlot* b = s.body) {
        std::erase(b->colliders, &s);
        s.body = nullptr;
        s.childIndex = -1;
        // RebuildBody swaps in a compound without this collider; until then the old one points at
        // its shape, so the shape is freed after it.
        RebuildBody(*b);
    }
    s.shape.reset();
    s.triangles.reset();
}

void PhysicsWorld::Impl::InsertBodySorted(BodySlot* b) {
    auto less = [](const BodySlot* x, const BodySlot* y) { return x->depth != y->depth ? x->depth < y->depth : x->id < y->id; };
    // Shallower bodies come first, with ties in registration order. depth must be up to date and b
    // not yet in the list.
    bodies.insert(std::upper_bound(bodies.begin(), bodies.end(), b, less), b);
}

// A body is one Bullet object, so its masks are the union over its solid colliders: layers 0 and 3
// give 9. Triggers are separate objects and keep the mask of their own layer.
void PhysicsWorld::Impl::UpdateBodyFilter(BodySlot& b) {
    std::uint32_t layers = 0, with = 0;
    for (auto* c : b.colliders)
        if (!c->trigger && c->shape) layers |= 1u << c->layer, with |= matrix[c->layer];
    b.objectSlot.layers = layers;
    b.objectSlot.collidesWith = with;
    for (auto* c : b.colliders) {
        c->objectSlot.layers = 1u << c->layer;
        c->objectSlot.collidesWith = matrix[c->layer];
    }
}

// Copies the Rigidbody's settings and materials to the Bullet body. RefreshBody calls it while the
// body is out of the world, so that adding it again sees the right flags, mass and masks.
void PhysicsWorld::Impl::ApplyBodyParams(BodySlot& b) {
    Rigidbody& rb = *b.rb;
    btRigidBody& body = *b.body;
    int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (rb.isKinematic_) {
        body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        body.setMassProps(0, btVector3(0, 0, 0));
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
    } else {
        body.setCollisionFlags(flags);
        btVector3 inertia(0, 0, 0);
        // Bullet reads zero inertia as unable to turn, so a body without solid shapes gets a small
        // inertia in proportion to its mass.
        if (b.compound->getNumChildShapes() > 0) b.compound->calculateLocalInertia(rb.mass_, inertia);
        else inertia.setValue(rb.mass_ * 0.1f, rb.mass_ * 0.1f, rb.mass_ * 0.1f);
        body.setMassProps(rb.mass_, inertia);
    }
    body.updateInertiaTensor();
    std::uint32_t c = rb.constraints_.bits;
    body.setLinearFactor(btVector3(c & RigidbodyConstraints::FreezePositionX ? 0 : 1, c & RigidbodyConstraints::FreezePositionY ? 0 : 1,
                                   c & RigidbodyConstraints::FreezePositionZ ? 0 : 1));
    body.setAngularFactor(btVector3(c & RigidbodyConstraints::FreezeRotationX ? 0 : 1, c & RigidbodyConstraints::FreezeRotationY ? 0 : 1,
                                    c & RigidbodyConstraints::FreezeRotationZ ? 0 : 1));
    float dt = Time::FixedDeltaTime() > 0 ? Time::FixedDeltaTime() : 0.02f;
    body.setDamping(Damping(rb.drag_, dt), Damping(rb.angularDrag_, dt));
    body.setSleepingThresholds(0.05f, 0.05f);
    // Friction and bounce of the body come from its first solid collider with a material.
    const PhysicMaterial* mat = &DefaultMaterial();
    for (auto* s : b.colliders)
        if (!s->trigger && s->collider->Material()) {
            mat = s->collider->Material().get();
            break;
        }
    body.setFriction(mat->dynamicFriction);
    body.setRestitution(mat->bounciness);
    b.objectSlot.frictionCombine = mat->frictionCombine;
    b.objectSlot.bounceCombine = mat->bounceCombine;
    UpdateBodyFilter(b);
}

void PhysicsWorld::Impl::PlaceAttachedTriggers(BodySlot& b) {
    // Attached triggers are objects of their own and don't follow the compound, so they have to be
    // placed again after the body's frame changes. local is relative to the centre of mass, as the
    // frame is. Bounds are refreshed too, so queries find the trigger at its new place.
    const btTransform& frame = b.body->getWorldTransform();
    for (auto* c : b.colliders)
        if (c->object) {
            c->object->setWorldTransform(frame * c->local);
            if (c->inWorld) world->updateSingleAabb(c->object.get());
        }
}

// Applies changed settings by taking the body and its triggers out and adding them again, which
// makes Bullet filter their pairs anew. Shapes stay as they are; RebuildBody is for changes to
// those.
void PhysicsWorld::Impl::RefreshBody(BodySlot& b) {
    if (b.inWorld) world->removeRigidBody(b.body.get());
    for (auto* c : b.colliders) RemoveOwnObject(*c);
    ApplyBodyParams(b);
    world->addRigidBody(b.body.get());
    b.inWorld = true;
    Rigidbody& rb = *b.rb;
    // Comes after adding, because addRigidBody applies the world's gravity itself, and after the
    // mass is set, because setGravity turns the acceleration into a force with it.
    if (rb.useGravity_ && !rb.isKinematic_) {
        b.body->setFlags(b.body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        b.body->setGravity(ToBt(gravity));
    } else {
        b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        b.body->setGravity(btVector3(0, 0, 0));
    }
    for (auto* c : b.colliders) AddOwnObject(*c);
    PlaceAttachedTriggers(b);
    b.body->activate(true);
}

// Rebuilds the body's shapes, centre of mass and compound from the current transforms, then
// re-adds it through RefreshBody. It must run when a collider joins, leaves or changes shape.
// Bullet places a body by its centre of mass, so child frames are first taken relative to the
// entity and later shifted.
void PhysicsWorld::Impl::RebuildBody(BodySlot& b) {
    Entity& be = b.rb->GetEntity();
    auto& bt = be.GetTransform();
    Vec3 pos = bt.Position();
    Quat rot = bt.Rotation();
    Quat inv = glm::inverse(rot);
    // Out of the world first: the old compound still points at the shapes rebuilt below.
    bool wasInWorld = b.inWorld;
    if (b.inWorld) world->removeRigidBody(b.body.get());
    b.inWorld = false;
    // Shapes and placements relative to the body's entity.
    bool dynamic = !b.rb->isKinematic_;
    float totalVolume = 0;
    Vec3 weighted{0, 0, 0};
    for (auto* c : b.colliders) {
        RemoveOwnObject(*c);
        c->object.reset();
        Entity& ce = c->collider->GetEntity();
        bool ok = BuildShape(*c, AbsScale(ce), dynamic);
        auto& ct = ce.GetTransform();
        Vec3 rel = inv * (ct.TransformPoint(c->collider->Center()) - pos);
        Quat relRot = inv * ct.Rotation();
        c->local = btTransform(ToBt(relRot), ToBt(rel));
        c->centerInBody = ToBt(rel);
        if (ok && !c->trigger) {
            totalVolume += c->volume;
            weighted += rel * c->volume;
        }
    }
    // Without a custom centre, the average of the solid colliders weighted by volume: volume 1 at
    // x = 0 and volume 3 at x = 2 give 1.5. A body without volume uses its entity's origin.
    b.com = b.rb->customCenterOfMass_ ? b.rb->centerOfMass_ : (totalVolume > 0 ? weighted / totalVolume : Vec3{0, 0, 0});
    btVector3 com = ToBt(b.com);

    auto compound = std::make_unique<btCompoundShape>();
    for (auto* c : b.colliders) {
        if (!c->shape) continue;
        c->local.setOrigin(c->centerInBody - com);
        if (c->trigger) {
            c->childIndex = -1;
            c->object = std::make_unique<btCollisionObject>();
            c->object->setCollisionShape(c->shape.get());
            c->object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
            // Bullet doesn't test pairs in which both objects sleep; a trigger that stays awake is
            // still tested against resting bodies.
            c->object->setActivationState(DISABLE_DEACTIVATION);
            c->objectSlot = ObjectSlot{ObjectKind::Trigger, c, &b, 1u << c->layer, matrix[c->layer]};
            c->object->setUserPointer(&c->objectSlot);
        } else {
            // Must be read before the child is added, so it equals the child's place in the
            // compound; ColliderOf matches hits against it.
            c->childIndex = compound->getNumChildShapes();
            compound->addChildShape(c->local, c->shape.get());
        }
    }
    b.body->setCollisionShape(compound.get());
    b.compound = std::move(compound);
    btTransform frame = BodyFrame(pos, rot, b.com);
    b.body->setWorldTransform(frame);
    // With the interpolation transform moved along, Bullet sees no motion between the old place
    // and the new.
    b.body->setInterpolationWorldTransform(frame);
    b.body->setCenterOfMassTransform(frame);
    b.lastMatrix = bt.LocalToWorld();
    RefreshBody(b);
    // Joint frames are relative to the centre of mass, which may have moved. On the first build
    // there is nothing to redo and Register makes the joints.
    if (wasInWorld) RebuildJointsOf(b);
}

Vec3 PhysicsWorld::Impl::BodyVelocity(const BodySlot* b) const { return b ? b->preVelocity : Vec3{0, 0, 0}; }

// ---- Impl: joints ---------------------------------------------------------------------------

void PhysicsWorld::Impl::DropJoint(JointSlot& j) {
    // Bullet keeps a pointer to the constraint, so it is removed before it is freed. connected
    // stays set, and BuildJoint relies on that.
    if (j.constraint) world->removeConstraint(j.constraint.get());
    j.constraint.reset();
    if (j.a) std::erase(j.a->joints, &j);
    if (j.b) std::erase(j.b->joints, &j);
    j.a = j.b = nullptr;
}

// Makes the constraint as soon as the bodies it needs are registered and otherwise returns
// quietly; SyncPlacements tries again on each step.
void PhysicsWorld::Impl::BuildJoint(JointSlot& j) {
    if (j.constraint || !j.joint) return;
    ConfigurableJoint& cj = *j.joint;
    auto* own = cj.GetEntity().GetComponent<Rigidbody>();
    if (!own || !own->slot_) return;
    Rigidbody* other = cj.ConnectedBody();
    // The joint once held another body that is gone now: it must not turn into a joint to the
    // world.
    if (!other && j.connected) return;
    if (other && !other->slot_) return;  // waits until the connected body is in the world
    j.a = own->slot_;
    j.b = other ? other->slot_ : nullptr;
    auto& t = cj.GetEntity().GetTransform();
    Vec3 x = Math::Normalized(cj.Axis());
    if (glm::length(x) == 0) x = {1, 0, 0};
    // Removes the part of the secondary axis that lies along x, so the axes form a right angle: x
    // = (1, 0, 0) with secondary (1, 1, 0) leaves (0, 1, 0). If the two are parallel nothing is
    // left, and a world axis not close to x is used.
    Vec3 y = cj.SecondaryAxis() - x * glm::dot(cj.SecondaryAxis(), x);
    if (glm::length(y) < 1e-4f) y = std::fabs(x.y) < 0.9f ? Vec3{0, 1, 0} - x * x.y : Vec3{1, 0, 0} - x * x.x;
    y = glm::normalize(y);
    Vec3 z = glm::cross(x, y);
    Quat local = glm::quat_cast(glm::mat3(x, y, z));
    btTransform worldFrame(ToBt(t.Rotation() * local), ToBt(t.TransformPoint(cj.Anchor())));
    btTransform frameA = j.a->body->getWorldTransform().inverse() * worldFrame;
    std::unique_ptr<btConeTwistConstraint> c;
    if (j.b) c = std::make_unique<btConeTwistConstraint>(*j.a->body, *j.b->body, frameA, j.b->body->getWorldTransform().inverse() * worldFrame);
    else c = std::make_unique<btConeTwistConstraint>(*j.a->body, frameA);
    c->setLimit(cj.SwingYLimit() * Math::Deg2Rad, cj.SwingZLimit() * Math::Deg2Rad, cj.TwistLimit() * Math::Deg2Rad);
    world->addConstraint(c.get(), !cj.EnableCollision());
    j.constraint = std::move(c);
    j.connected = j.b != nullptr;
    j.a->joints.push_back(&j);
    if (j.b) j.b->joints.push_back(&j);
}

void PhysicsWorld::Impl::RebuildJointsOf(BodySlot& b) {
    // A copy, since DropJoint removes entries from b.joints.
    auto list = b.joints;
    for (auto* j : list) DropJoint(*j);
    for (auto* j : list) BuildJoint(*j);
}

// ---- Impl: stepping -------------------------------------------------------------------------

void PhysicsWorld::Impl::SyncPlacements() {
    EnsureSettings();
    for (auto& j : joints)
        if (!j->constraint) BuildJoint(*j);
    reparented.clear();
    for (auto* b : bodies)
        if (b->rb->GetEntity().GetTransform().Parent() != b->parent) reparented.push_back(b);
    for (auto* b : reparented) {
        b->parent = b->rb->GetEntity().GetTransform().Parent();
        b->depth = Depth(b->rb->GetEntity());
        std::erase(bodies, b);
        InsertBodySorted(b);
    }
    // Colliders whose transform moved, was reparented or changed layer, in registration order.
    syncing.swap(movedColliders);
    std::sort(syncing.begin(), syncing.end(), [](const ColliderSlot* a, const ColliderSlot* b) { return a->id < b->id; });
    // Cleared for the whole batch first, so that a collider moved again from here on is queued for
    // the next sync.
    for (ColliderSlot* cp : syncing) cp->moveQueued = false;
    for (ColliderSlot* cp : syncing) {
        ColliderSlot& c = *cp;
        Entity& e = c.collider->GetEntity();
        if (e.GetTransform().Parent() != c.parent) {
            // Reparented: it may belong to another body now.
            Detach(c);
            Attach(c);
        }
        if (e.Layer() != c.layer) {
            c.layer = e.Layer();
            if (c.body) {
                RefreshBody(*c.body);
            } else if (c.object) {
                c.objectSlot.layers = 1u << c.layer;
                c.objectSlot.collidesWith = matrix[c.layer];
                RemoveOwnObject(c);
                AddOwnObject(c);
            }
        }
        if (c.body || !c.object) continue;
        auto& t = e.GetTransform();
        const Mat4& m = t.LocalToWorld();
        if (std::memcmp(&m, &c.lastMatrix, sizeof(Mat4)) == 0) continue;
        Vec3 oldScale{glm::length(Vec3(c.lastMatrix[0])), glm::length(Vec3(c.lastMatrix[1])), glm::length(Vec3(c.lastMatrix[2]))};
        Vec3 newScale{glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))};
        // Column lengths are the scale. Moving and turning keep the shape, but a new scale needs a
        // new one; the tolerance absorbs rounding from rotation.
        if (glm::any(glm::greaterThan(glm::abs(oldScale - newScale), Vec3(1e-5f)))) {
            BuildStatic(c);
            continue;
        }
        c.lastMatrix = m;
        // Woken at the old place and, after the move, at the new one: bodies may lose their
        // support here or be hit there.
        WakeAround(*c.object);
        c.object->setWorldTransform(btTransform(ToBt(t.Rotation()), ToBt(t.TransformPoint(c.collider->Center()))));
        world->updateSingleAabb(c.object.get());
        WakeAround(*c.object);
    }
    syncing.clear();
    for (auto* b : bodies) {
        btRigidBody& body = *b->body;
        auto& t = b->rb->GetEntity().GetTransform();
        const Mat4& m = t.LocalToWorld();
        // WriteBack stores the matrix it produced, so a body moved just by the simulation compares
        // equal here.
        if (std::memcmp(&m, &b->lastMatrix, sizeof(Mat4)) == 0) continue;
        // Moved by the game: a teleport.
        btTransform frame = BodyFrame(t.Position(), t.Rotation(), b->com);
        body.setWorldTransform(frame);
        body.setInterpolationWorldTransform(frame);
        body.setCenterOfMassTransform(frame);
        b->lastMatrix = m;
        body.activate(true);
        world->updateSingleAabb(&body);
        PlaceAttachedTriggers(*b);
    }
}

void PhysicsWorld::Impl::ApplyMoves(float dt) {
    for (auto* b : bodies) {
        btRigidBody& body = *b->body;
        b->movedThisStep = false;
        b->preVelocity = FromBt(body.getLinearVelocity());
        if (!b->hasMove && !b->hasTurn) continue;
        btTransform cur = body.getWorldTransform();
        // What was not requested is taken from the current placement. Subtracting the rotated
        // centre of mass gets from Bullet's frame back to the entity: a frame at y = 3 with com y
        // = 1, unrotated, gives y = 2.
        Quat rot = b->hasTurn ? glm::normalize(b->moveRotation) : FromBt(cur.getRotation());
        Vec3 pos = b->hasMove ? b->movePosition : FromBt(cur.getOrigin()) - FromBt(cur.getRotation()) * b->com;
        btTransform target = BodyFrame(pos, rot, b->com);
        body.setWorldTransform(target);
        if (b->rb->isKinematic_) {
            // Bullet derives the kinematic velocity from the previous placement.
            b->preVelocity = (FromBt(target.getOrigin()) - FromBt(cur.getOrigin())) / dt;
        } else {
            body.setInterpolationWorldTransform(target);
            body.setCenterOfMassTransform(target);
        }
        body.activate(true);
        world->updateSingleAabb(&body);
        b->hasMove = b->hasTurn = false;
        b->movedThisStep = true;
        PlaceAttachedTriggers(*b);
    }
}

void PhysicsWorld::Impl::WriteBack(float dt) {
    for (auto* b : bodies) {
        Rigidbody& rb = *b->rb;
        btRigidBody& body = *b->body;
        if (!rb.isKinematic_) {
            btVector3 v = body.getLinearVelocity(), w = body.getAngularVelocity();
            if (v.length() > rb.maxLinearVelocity_) body.setLinearVelocity(v * (rb.maxLinearVelocity_ / v.length()));
            if (w.length() > rb.maxAngularVelocity_) body.setAngularVelocity(w * (rb.maxAngularVelocity_ / w.length()));
        }
        // Sleeping bodies, and kinematic ones without a requested move, keep the transform they
        // have.
        bool moves = rb.isKinematic_ ? b->movedThisStep : (body.isActive() || b->movedThisStep);
        if (!moves) continue;
        const btTransform& f = body.getWorldTransform();
        Quat rot = FromBt(f.getRotation());
        Vec3 pos = FromBt(f.getOrigin()) - rot * b->com;
        auto& t = rb.GetEntity().GetTransform();
        // bodies is sorted parents first, so a child is placed in the world after its parent has
        // moved, and setting the parent later can't drag it along.
        t.SetPositionAndRotation(pos, rot);
        b->lastMatrix = t.LocalToWorld();
        PlaceAttachedTriggers(*b);
    }
}

// ---- PhysicsWorld ---------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(World&) : impl_(std::make_unique<Impl>(*this)) {}
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld* PhysicsWorld::Current() {
    World* w = World::Current();
    return w ? w->GetSystem<PhysicsWorld>() : nullptr;
}

void PhysicsWorld::FixedStep(float dt) {
    Impl& i = *impl_;
    i.SyncPlacements();
    i.ApplyMoves(dt);
    // With 0 substeps Bullet advances by exactly dt, without splitting the time or interpolating.
    i.world->stepSimulation(dt, 0, dt);
    i.WriteBack(dt);
    // Transforms are already written back, so callbacks see the placements after the step. The two
    // pair lists trade places in QueueStepEvents, which reuses their memory.
    i.GatherPairs(i.gathered);
    i.QueueStepEvents(i.gathered);
    i.ProcessEvents();
}

Vec3 PhysicsWorld::Gravity() const {
    impl_->EnsureSettings();
    return impl_->gravity;
}

void PhysicsWorld::SetGravity(const Vec3& g) {
    // Loading first keeps the file from overwriting this value later.
    impl_->EnsureSettings();
    impl_->gravity = g;
    impl_->world->setGravity(ToBt(g));
    // Bullet passes the new gravity to awake bodies; this loop reaches the sleeping ones too and
    // wakes them.
    for (auto* b : impl_->bodies)
        if (b->rb->UseGravity() && !b->rb->IsKinematic()) {
            b->body->setGravity(ToBt(g));
            b->body->activate(true);
        }
}

bool PhysicsWorld::QueriesHitTriggers() const {
    impl_->EnsureSettings();
    return impl_->queriesHitTriggers;
}

void PhysicsWorld::SetQueriesHitTriggers(bool hit) {
    impl_->EnsureSettings();
    impl_->queriesHitTriggers = hit;
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log::Error("IgnoreLayerCollision: layer out of range 0..31");
        return;
    }
    impl_->EnsureSettings();
    auto& m = impl_->matrix;
    if (ignore) m[a] &= ~(1u << b), m[b] &= ~(1u << a);
    else m[a] |= 1u << b, m[b] |= 1u << a;
    impl_->RefreshAllFilters();
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    impl_->EnsureSettings();
    return !impl_->LayersCollide(a, b);
}

void PhysicsWorld::SyncTransforms() { impl_->SyncPlacements(); }

std::size_t PhysicsWorld::ColliderCount() const { return impl_->colliders.size(); }
std::size_t PhysicsWorld::BodyCount() const { return impl_->bodySlots.size(); }

void PhysicsWorld::Register(Collider& c) {
    if (c.slot_) return;
    Impl& i = *impl_;
    i.EnsureSettings();
    auto s = std::make_unique<ColliderSlot>();
    s->collider = &c;
    s->id = ++i.nextId;
    s->layer = c.GetEntity().Layer();
    s->trigger = c.IsTrigger();
    c.slot_ = s.get();
    c.world_ = this;
    ColliderSlot& slot = *s;
    i.colliders.push_back(std::move(s));
    i.Attach(slot);
    slot.moved = &i.movedColliders;
    c.GetEntity().GetTransform().AddObserver(slot);
}

void PhysicsWorld::Unregister(Collider& c) {
    Impl& i = *impl_;
    ColliderSlot* s = c.slot_;
    if (!s) return;
    // Kept for EndPairsOf, which runs after the slot is freed. It may call back into the game, so
    // it comes last, when the collider is fully out.
    std::uint64_t id = s->id;
    c.GetEntity().GetTransform().RemoveObserver(*s);
    // The queue holds plain pointers; an entry left behind would dangle in the next sync.
    if (s->moveQueued) std::erase(i.movedColliders, s);
    i.Detach(*s);
    c.slot_ = nullptr;
    c.world_ = nullptr;
    std::erase_if(i.colliders, [&](auto& p) { return p.get() == s; });
    i.EndPairsOf(id);
}

void PhysicsWorld::ColliderChanged(Collider& c) {
    Impl& i = *impl_;
    ColliderSlot* s = c.slot_;
    if (!s) return;
    bool wasTrigger = s->trigger;
    s->trigger = c.IsTrigger();
    if (s->body) i.RebuildBody(*s->body);
    else i.BuildStatic(*s);
    // A solid collider that turned into a trigger (or back) starts its pairs afresh.
    if (wasTrigger != s->trigger) i.EndPairsOf(s->id);
}

void PhysicsWorld::Register(Rigidbody& rb) {
    if (rb.slot_) return;
    Impl& i = *impl_;
    i.EnsureSettings();
    auto s = std::make_unique<BodySlot>();
    s->rb = &rb;
    s->id = ++i.nextId;
    s->depth = Depth(rb.GetEntity());
    s->parent = rb.GetEntity().GetTransform().Parent();
    s->compound = std::make_unique<btCompoundShape>();
    btRigidBody::btRigidBodyConstructionInfo info(rb.Mass(), nullptr, s->compound.get());
    s->body = std::make_unique<btRigidBody>(info);
    s->objectSlot = ObjectSlot{ObjectKind::Body, nullptr, s.get()};
    s->body->setUserPointer(&s->objectSlot);
    rb.slot_ = s.get();
    rb.world_ = this;
    BodySlot& b = *s;
    i.bodySlots.push_back(std::move(s));
    i.InsertBodySorted(&b);
    // Colliders at or below the body that were static or belonged to a body further up move over.
    std::vector<ColliderSlot*> claim;
    // The second test leaves out colliders with a nearer body of their own.
    for (auto& c : i.colliders)
        if (c->collider->GetEntity().GetTransform().IsChildOf(rb.GetEntity().GetTransform()) && i.FindBody(*c->collider) == &b)
            claim.push_back(c.get());
    for (auto* c : claim) {
        if (c->body) {
            BodySlot* old = c->body;
            std::erase(old->colliders, c);
            c->body = nullptr;
            c->childIndex = -1;
            i.RebuildBody(*old);
        }
        i.RemoveOwnObject(*c);
        c->object.reset();
        b.colliders.push_back(c);
    }
    std::sort(b.colliders.begin(), b.colliders.end(), [](auto* x, auto* y) { return x->id < y->id; });
    for (auto* c : b.colliders) c->body = &b;
    i.RebuildBody(b);
    // Unregister saves the velocities in the component, so a body taken out and put back goes on
    // as before, apart from frozen axes.
    b.body->setLinearVelocity(ToBt(rb.velocity_) * b.body->getLinearFactor());
    b.body->setAngularVelocity(ToBt(rb.angularVelocity_) * b.body->getAngularFactor());
    for (auto& j : i.joints)
        if (!j->constraint) i.BuildJoint(*j);
}

void PhysicsWorld::Unregister(Rigidbody& rb) {
    Impl& i = *impl_;
    BodySlot* b = rb.slot_;
    if (!b) return;
    rb.velocity_ = FromBt(b->body->getLinearVelocity());
    rb.angularVelocity_ = FromBt(b->body->getAngularVelocity());
    auto joints = b->joints;
    for (auto* j : joints) i.DropJoint(*j);
    if (b->inWorld) i.WakeAround(*b->body);
    if (b->inWorld) i.world->removeRigidBody(b->body.get());
    b->inWorld = false;
    // From here on FindBody passes this body over, so Attach below can't hand its colliders back
    // to it.
    rb.slot_ = nullptr;
    rb.world_ = nullptr;
    std::erase(i.bodies, b);
    auto orphans = b->colliders;
    for (auto* c : orphans) {
        i.RemoveOwnObject(*c);
        c->object.reset();
        c->body = nullptr;
        c->childIndex = -1;
    }
    b->colliders.clear();
    // Moved out of the list but kept alive to the end of the function, because the old compound
    // still points at shapes that Attach replaces.
    std::unique_ptr<BodySlot> owned;
    for (auto& p : i.bodySlots)
        if (p.get() == b) owned = std::move(p);
    std::erase_if(i.bodySlots, [](auto& p) { return !p; });
    // The colliders it carried become static or join a body further up.
    // The colliders it carried become static or join a body further up; the next step settles
    // which of their pairs still hold.
    for (auto* c : orphans) i.Attach(*c);
}

void PhysicsWorld::BodyChanged(Rigidbody& rb, bool reshaped) {
    BodySlot* b = rb.slot_;
    if (!b) return;
    if (reshaped) {
        impl_->RebuildBody(*b);
        return;
    }
    // Velocities survive the re-insertion (a kinematic switch zeroes them in ApplyBodyParams).
    btVector3 v = b->body->getLinearVelocity(), w = b->body->getAngularVelocity();
    impl_->RefreshBody(*b);
    if (!rb.IsKinematic()) {
        b->body->setLinearVelocity(v * b->body->getLinearFactor());
        b->body->setAngularVelocity(w * b->body->getAngularFactor());
    }
}

void PhysicsWorld::Register(ConfigurableJoint& j) {
    if (j.slot_) return;
    auto s = std::make_unique<JointSlot>();
    s->joint = &j;
    j.slot_ = s.get();
    j.world_ = this;
    JointSlot& slot = *s;
    impl_->joints.push_back(std::move(s));
    impl_->BuildJoint(slot);
}

void PhysicsWorld::Unregister(ConfigurableJoint& j) {
    JointSlot* s = j.slot_;
    if (!s) return;
    // Done before the slot is freed, because the bodies' joint lists point to it and Bullet points
    // to its constraint.
    impl_->DropJoint(*s);
    j.slot_ = nullptr;
    j.world_ = nullptr;
    std::erase_if(impl_->joints, [&](auto& p) { return p.get() == s; });
}

}  // namespace engine
