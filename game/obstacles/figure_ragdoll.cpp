/*
 * Turns an animated figure into a jointed set of physics parts described by the kParts table.
 * Build walks the table once, giving each bone it finds a collider, a kinematic body and, where
 * the parent part has a body, a joint to it. It then adds the Ragdoll to the figure's own entity
 * and keeps a reference, which later calls return.
 */
#include "game/obstacles/figure_ragdoll.h"

#include <array>

#include "engine/content/fields.h"
#include "engine/content/registry.h"
#include "engine/core/layers.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/primitive_colliders.h"
#include "engine/physics/ragdoll.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/body_mesh.h"

namespace game {

ENGINE_REGISTER_COMPONENT(FigureRagdoll);

namespace {
// One part: the bone it sits on, the part it hangs from (-1: none), its capsule along the bone
// (radius, length, centre below or above the bone's origin; length 0 makes a sphere), its share
// of the mass and its joint limits in degrees (twist, swing, swing).
struct Part {
    const char* bone;
    int parent;
    float radius, length, centreY;
    float massShare;
    float twist, swing;
};
// A parent must stand above its children, because Build joints a part to a body it has already
// made. Parents are row indices: lowerArm_L hangs from 3, which is upperArm_L, so inserting a row
// means renumbering the parents that follow it.
constexpr std::array<Part, 11> kParts = {{
    {"hips", -1, 0.15f, 0.36f, 0.04f, 0.2f, 0, 0},
    {"chest", 0, 0.14f, 0.38f, 0.10f, 0.2f, 15, 30},
    {"head", 1, 0.12f, 0, 0.10f, 0.08f, 20, 35},
    {"upperArm_L", 1, 0.05f, 0.30f, -0.13f, 0.04f, 30, 80},
    {"lowerArm_L", 3, 0.045f, 0.32f, -0.14f, 0.03f, 10, 70},
    {"upperArm_R", 1, 0.05f, 0.30f, -0.13f, 0.04f, 30, 80},
    {"lowerArm_R", 5, 0.045f, 0.32f, -0.14f, 0.03f, 10, 70},
    {"upLeg_L", 0, 0.08f, 0.46f, -0.21f, 0.1f, 20, 60},
    {"leg_L", 7, 0.06f, 0.48f, -0.22f, 0.07f, 10, 70},
    {"upLeg_R", 0, 0.08f, 0.46f, -0.21f, 0.1f, 20, 60},
    {"leg_R", 9, 0.06f, 0.48f, -0.22f, 0.07f, 10, 70},
}};
}  // namespace

void FigureRagdoll::Reflect(engine::Fields& f) { f("partTag", partTag)("mass", mass); }

engine::Ragdoll* FigureRagdoll::Build() {
    if (_ragdoll) return _ragdoll.Get();
    engine::BodyFigure* figure = GetComponentInChildren<engine::BodyFigure>(true);
    // Leaves before anything is added, so a call made too early can simply be repeated once the
    // bones exist.
    if (!figure || !figure->Bone("hips")) return nullptr;
    const int layer = engine::Layers::NameToLayer("Ragdoll");
    std::array<engine::Rigidbody*, kParts.size()> bodies{};
    for (std::size_t i = 0; i < kParts.size(); ++i) {
        const Part& p = kParts[i];
        engine::Entity* bone = figure->Bone(p.bone);
        // A missing bone leaves its slot in bodies null, and the parts that hang from it then get
        // a body but no joint.
        if (!bone) continue;
        bone->SetLayer(layer);
        bone->SetTag(partTag);
        if (p.length > 0) {
            auto* capsule = bone->AddComponent<engine::CapsuleCollider>();
            capsule->SetRadius(p.radius);
            capsule->SetHeight(p.length);
            capsule->SetDirection(1);
            capsule->SetCenter({0, p.centreY, 0});
        } else {
            auto* sphere = bone->AddComponent<engine::SphereCollider>();
            sphere->SetRadius(p.radius);
            sphere->SetCenter({0, p.centreY, 0});
        }
        auto* body = bone->AddComponent<engine::Rigidbody>();
        // With the default mass of 8, the hips' share of 0.2 gives 1.6.
        body->SetMass(mass * p.massShare);
        // Kinematic bodies let the animation keep moving the bones until the ragdoll goes limp.
        body->SetIsKinematic(true);
        body->SetDrag(0.1f);
        body->SetAngularDrag(0.5f);
        bodies[i] = body;
        if (p.parent >= 0 && bodies[static_cast<std::size_t>(p.parent)]) {
            auto* joint = bone->AddComponent<engine::ConfigurableJoint>();
            joint->SetConnectedBody(bodies[static_cast<std::size_t>(p.parent)]);
            // The pivot is the child bone's own origin, so the part turns about the place where it
            // meets its parent.
            joint->SetAnchor({0, 0, 0});
            joint->SetLimits(p.twist, p.swing, p.swing);
        }
    }
    _ragdoll = figure->GetEntity().AddComponent<engine::Ragdoll>();
    return _ragdoll.Get();
}

}  // namespace game
