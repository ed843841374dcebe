// Decoration behaviours: floating props in step or each on its own phase, only while seen; the
// sways, pulses and followers; the helpers for bodies, shader values and static batches.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/content/template.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "game/core/scenery/body_helpers.h"
#include "game/core/scenery/floating_fx.h"
#include "game/core/scenery/pedastrian.h"
#include "game/core/scenery/prop_motion.h"
#include "game/core/scenery/splash_fx.h"
#include "game/core/scenery/static_batching.h"
#include "support/test_world.h"
#include "template_fixture.h"

namespace {

using engine::Json;

using scenery_test::FromJson;

// Every box shares one mesh and one red material unless a test replaces it. The batching test
// relies on that to get props of the same look.
Json Box(const char* name, Json position = {0, 0, 0}) {
    return {{"name", name},
            {"transform", {{"position", position}}},
            {"components", {{{"type", "MeshRenderer"}, {"mesh", "Box"}, {"materials", {{{"asset", "materials/red.json"}}}}}}}};
}

// A floating prop: p1 = Bob, p2 = Bob/Spin, with a box to see.
engine::Entity* Floater(bool sync, bool watched, float x = 0) {
    Json spin = {{"name", "Spin"}, {"children", {Box("Body")}}};
    // The watcher goes on the node that has the mesh. Without it the floater moves whether or not
    // a camera sees it, which is why the phase test needs no camera.
    if (watched) spin["children"][0]["components"].push_back({{"type", "VisibleMeshObject"}});
    return FromJson({{"name", "Floater"},
                     {"transform", {{"position", {x, 0, 10}}}},
                     {"components", {{{"type", "Floating_FX"}, {"isSync", sync}, {"p1", {{"ref", "Bob"}}},
                                      {"p2", {{"ref", "Bob/Spin"}}}}}},
                     {"children", {{{"name", "Bob"}, {"children", {spin}}}}}});
}

// Local height, so where the floater itself stands does not matter.
float BobHeight(engine::Entity* e) { return e->GetTransform().Find("Bob")->LocalPosition().y; }

TEST(Decorations, SynchronisedFloatersBobInStepAndTheOthersEachOnTheirOwnPhase) {
    for (bool sync : {true, false}) {
        SCOPED_TRACE(sync ? "in step" : "own phases");
        test::TestWorld w;
        std::vector<engine::Entity*> floaters;
        for (int i = 0; i < 3; ++i) floaters.push_back(Floater(sync, false, float(i) * 3));
        w.Seconds(0.7f);
        const float t = engine::Time::TimeSinceStart();
        for (engine::Entity* f : floaters) {
            auto* fx = f->GetComponent<game::Floating_FX>();
            // Rebuilds the phase from the component's own fields, so the same formula checks both
            // modes; only timeOffset may set the floaters apart.
            const float tau = t * fx->speedFloat + fx->timeOffset;
            EXPECT_NEAR(BobHeight(f), 0.2f * std::sin(tau), 1e-4f);
            const engine::Vec3 tilt = f->GetTransform().Find("Bob")->LocalEulerAngles();
            // Euler angles may come back as 357 instead of -3, and DeltaAngle folds them into a
            // signed angle. The x tilt leads the bob by an eighth of a turn and the z tilt by
            // three eighths.
            EXPECT_NEAR(engine::Math::DeltaAngle(0, tilt.x), 6 * std::sin(tau + engine::Math::PI / 4), 0.01f);
            EXPECT_NEAR(engine::Math::DeltaAngle(0, tilt.z), 6 * std::sin(tau + 3 * engine::Math::PI / 4), 0.01f);
        }
        const float a = BobHeight(floaters[0]), b = BobHeight(floaters[1]), c = BobHeight(floaters[2]);
        if (sync) {
            // Exact equality is intended: floaters in step compute from the same inputs, so even
            // rounding must agree.
            EXPECT_EQ(a, b);
            EXPECT_EQ(b, c);
        } else {
            // Asks only that the three heights are not all the same; two of them may coincide.
            EXPECT_FALSE(a == b && b == c);
        }
    }
}

TEST(Decorations, AWatchedFloaterMovesOnlyWhileACameraSeesIt) {
    test::TestWorld w;
    engine::Entity* floater = Floater(true, true);
    auto* camera = w->CreateEntity("Camera")->AddComponent<engine::Camera>();
    // The floater stands at z = 10 and the camera at the origin, so a half turn puts the prop
    // behind it.
    camera->GetTransform().SetEulerAngles({0, 180, 0});  // looking away
    engine::Transform& spin = *floater->GetTransform().Find("Bob/Spin");
    w.Seconds(1);
    // Exactly zero, since an unseen floater must not have taken even one step of bob or spin.
    EXPECT_EQ(BobHeight(floater), 0);
    EXPECT_EQ(engine::Math::Angle(spin.LocalRotation(), engine::Quat{1, 0, 0, 0}), 0);

    camera->GetTransform().SetEulerAngles({0, 0, 0});  // now it is in view
    // The two frames let the change of view take effect before the reference rotation is read, so
    // the half second below measures motion alone.
    w.Frames(2);
    const engine::Quat before = spin.LocalRotation();
    w.Seconds(0.5f);
    // The spin: 100 x speedRot degrees a second about its own up axis.
    EXPECT_NEAR(engine::Math::Angle(before, spin.LocalRotation()), 100, 2.0f);
    EXPECT_NE(BobHeight(floater), 0);

    camera->GetTransform().SetEulerAngles({0, 180, 0});
    w.Frames(2);
    // Out of view the bob freezes at its current height; it does not return to zero.
    const float still = BobHeight(floater);
    w.Seconds(0.5f);
    EXPECT_EQ(BobHeight(floater), still);
}

TEST(Decorations, SwaysPulsesAndFollowers) {
    test::TestWorld w;
    engine::Entity* sway = FromJson({{"name", "Tree"}, {"components", {{{"type", "PedastrianStatic"}}}}});
    engine::Entity* speaker = FromJson(
        {{"name", "Speaker"},
         {"components", {{{"type", "Speaker"}, {"period", 0.5}, {"anim", {{"keys", {{0, 0, 0, 0}, {1, 1, 0, 0}}}}}}}}});
    engine::Entity* head = w->CreateEntity("Head");
    // Pitch and yaw differ on purpose, so the check on the tail can tell them apart.
    head->GetTransform().SetLocalEulerAngles({10, 30, 0});
    auto* tail = w->CreateEntity("Tail")->AddComponent<game::Ponytail>();
    tail->haer2 = head;
    auto* camera = w->CreateEntity("Main Camera")->AddComponent<engine::Camera>();
    camera->GetEntity().SetTag("MainCamera");
    camera->GetTransform().SetPosition({0, 2, -10});
    auto* sign = w->CreateEntity("Sign")->AddComponent<game::LookAtCamera>();
    sign->GetTransform().SetPosition({4, 2, 0});

    float most = 0;
    auto* pulse = speaker->GetComponent<game::Speaker>();
    int wraps = 0;
    for (int i = 0; i < 120; ++i) {
        // Read before the step, because the value of t carried into a frame decides whether that
        // frame wraps or scales.
        const float tBefore = pulse->t;
        const engine::Vec3 scaleBefore = speaker->GetTransform().LocalScale();
        w.Frames(1);
        const engine::Vec3 angles = sway->GetTransform().LocalEulerAngles();
        // Keeps the largest lean seen on either axis; the yaw is checked separately and has to
        // stay at zero.
        most = std::max({most, std::abs(engine::Math::DeltaAngle(0, angles.x)), std::abs(engine::Math::DeltaAngle(0, angles.z))});
        EXPECT_NEAR(engine::Math::DeltaAngle(0, angles.y), 0, 1e-3f);
        if (tBefore >= 1) {
            // The frame that starts a new pulse leaves the scale alone.
            ++wraps;
            // The new pulse starts at exactly 0, and whatever t had run past 1 is discarded.
            EXPECT_EQ(pulse->t, 0);
            EXPECT_EQ(speaker->GetTransform().LocalScale(), scaleBefore);
        } else {
            // The curve is added to a base scale of 1, so a curve value of 0 leaves the speaker at
            // its normal size.
            const float s = pulse->anim.Evaluate(pulse->t) + 1;
            EXPECT_NEAR(speaker->GetTransform().LocalScale().y, s, 1e-5f);
        }
    }
    EXPECT_GT(most, 1.5f);  // a slow sway of two degrees either way
    EXPECT_LE(most, 2.0f + 1e-3f);
    // A period of 0.5 s takes about 30 frames and the wrap uses one more, so 120 frames hold three
    // full pulses but not quite four.
    EXPECT_GE(wraps, 3);  // twice a second
    const engine::Vec3 follows = tail->GetTransform().LocalEulerAngles();
    // The head's pitch is 10, so the tail's 30 shows that its pitch is not a plain copy of the
    // head's.
    EXPECT_NEAR(follows.x, 30, 1e-3f);
    EXPECT_NEAR(follows.y, 30, 1e-3f);
    const engine::Vec3 toCamera = engine::Math::Normalized(camera->GetTransform().Position() - sign->GetTransform().Position());
    // A dot product of 1 means that the sign's forward axis points at the camera; facing directly
    // away would give -1.
    EXPECT_NEAR(glm::dot(sign->GetTransform().Forward(), toCamera), 1, 1e-4f);
}

TEST(Decorations, ACrowdOfAnimatedBystandersDoesNotDanceInStep) {
    test::TestWorld w;
    std::vector<engine::Animator*> crowd;
    for (int i = 0; i < 3; ++i)
        crowd.push_back(FromJson({{"name", "Fan"},
                                  {"components", {{{"type", "Animator"}, {"controller", {{"asset", "anim/dancer.json"}}}},
                                                  {{"type", "PedastrianAnimated"}, {"animator", {{"ref", ".#Animator"}}}}}}})
                            ->GetComponent<engine::Animator>());
    w.Frames(1);
    for (auto* a : crowd) EXPECT_EQ(a->CurrentStateName(), "Play");
    // All three play the same state, so only their position within the clip can differ. Neighbours
    // are compared; the first and the third are not.
    EXPECT_NE(crowd[0]->NormalizedTime(), crowd[1]->NormalizedTime());
    EXPECT_NE(crowd[1]->NormalizedTime(), crowd[2]->NormalizedTime());
}

TEST(Decorations, ASplashIsTintedOnceUntilItsColourChanges) {
    test::TestWorld w;
    Json ps = {{"type", "ParticleSystem"}, {"material", {{"asset", "scenery/materials/confetti.json"}}}};
    // The particle systems are not listed here. The component has to collect them from its
    // children, which the size of pss confirms below.
    engine::Entity* splash = FromJson({{"name", "Splash"},
                                       {"components", {{{"type", "Splash_FX"}, {"col", {{1, 0, 0, 1}, {0, 0, 1, 1}}}}}},
                                       {"children", {{{"name", "Drops"}, {"components", {ps}}},
                                                     {{"name", "Mist"}, {"components", {ps}}}}}});
    auto* fx = splash->GetComponent<game::Splash_FX>();
    auto tint = [&](const char* child) {
        return splash->GetTransform().Find(child)->GetEntity().GetComponent<engine::ParticleSystem>()->GetMaterial().GetColor("_TintColor");
    };
    w.Frames(1);
    EXPECT_EQ(fx->pss.size(), 2u);
    EXPECT_EQ(tint("Drops"), (engine::Color{1, 0, 0, 1}));
    EXPECT_EQ(tint("Mist"), (engine::Color{1, 0, 0, 1}));
    // Someone else tints it: an unchanged n does not set it again.
    splash->GetTransform().Find("Mist")->GetEntity().GetComponent<engine::ParticleSystem>()->GetMaterial().SetColor(
        "_TintColor", {0, 1, 0, 1});
    w.Frames(3);
    // Green survives three more frames, so the tint is written when n changes and not on every
    // frame.
    EXPECT_EQ(tint("Mist"), (engine::Color{0, 1, 0, 1}));
    fx->n = 1;
    w.Frames(1);
    EXPECT_EQ(tint("Mist"), (engine::Color{0, 0, 1, 1}));
    fx->n = 7;  // outside the list: nothing changes, nothing breaks
    w.Frames(1);
    // Blue comes from n = 1. This shows both that the earlier change reached Drops as well and
    // that the index outside the list left it alone.
    EXPECT_EQ(tint("Drops"), (engine::Color{0, 0, 1, 1}));
}

TEST(Decorations, BodyHelpersDoubleGravityAndLetABodyRestUntilTouched) {
    test::TestWorld w;
    auto body = [&](const char* name, float x) {
        engine::Entity* e = w->CreateEntity(name);
        // High up and 5 apart, so that nothing touches the bodies while they fall.
        e->GetTransform().SetPosition({x, 50, 0});
        e->AddComponent<engine::Rigidbody>();
        return e;
    };
    engine::Entity* plain = body("Plain", 0);
    engine::Entity* heavy = body("Heavy", 5);
    heavy->AddComponent<game::PhysicsGravity>();
    engine::Entity* resting = body("Resting", 10);
    resting->AddComponent<game::RB_Sleep>();
    w.Seconds(0.5f);
    const float g = engine::Physics::Gravity().y;
    const float vPlain = plain->GetComponent<engine::Rigidbody>()->Velocity().y;
    // The expected speed comes from the world's own gravity; the tolerance allows for the physics
    // step.
    EXPECT_NEAR(vPlain, g * 0.5f, 0.25f);
    // Compared with the plain body and not with a computed speed, so stepping errors common to
    // both cancel out and the tolerance can be tighter.
    EXPECT_NEAR(heavy->GetComponent<engine::Rigidbody>()->Velocity().y, 2 * vPlain, 0.05f);
    // Nothing supports this body. It hangs in mid-air only because it is asleep.
    EXPECT_TRUE(resting->GetComponent<engine::Rigidbody>()->IsSleeping());
    EXPECT_NEAR(resting->GetTransform().Position().y, 50, 1e-4f);

    engine::Entity* keeper = w->CreateEntity("Keeper");
    keeper->AddComponent<game::DontDestroy>();
    // Checked without stepping a frame: adding the component is enough to move the entity to the
    // persistent scene.
    EXPECT_EQ(keeper->GetScene(), &w->PersistentScene());
}

TEST(Decorations, StaticBatchingCombinesTheStillPropsOfOneLook) {
    test::TestWorld w;
    Json moving = Box("Swing", {6, 0, 0});
    moving["components"].push_back({{"type", "Rigidbody"}, {"isKinematic", true}});
    // The mover sits on the parent while the box below it looks like any still prop, so batching
    // has to consider what is above a renderer too.
    Json floating = {{"name", "Balloon"}, {"components", {{{"type", "PedastrianStatic"}}}}, {"children", {Box("Skin", {8, 0, 0})}}};
    Json blue = Box("Blue", {0, 3, 0});
    blue["components"][0]["materials"] = {{{"asset", "materials/blue.json"}}};
    // Three red boxes can be combined: A at -2, B at 0, and C, which gets its x of 2 from Group. C
    // shows that nested props are found and their parents' offsets kept.
    engine::Entity* root = FromJson({{"name", "Roadside"},
                                     {"transform", {{"position", {0, 0, 20}}}},
                                     {"components", {{{"type", "StaticBatching"}}}},
                                     {"children", {Box("A", {-2, 0, 0}), Box("B", {0, 0, 0}),
                                                   {{"name", "Group"}, {"transform", {{"position", {2, 0, 0}}}}, {"children", {Box("C")}}},
                                                   blue, moving, floating}}});
    w.Frames(2);
    auto* batching = root->GetComponent<game::StaticBatching>();
    EXPECT_EQ(batching->BatchCount(), 1);  // the blue box alone gains nothing, the swing and the balloon move
    auto renderers = root->GetComponentsInChildren<engine::Renderer>();
    int drawing = 0;
    const engine::Renderer* batch = nullptr;
    for (auto* r : renderers) {
        // Boxes merged into the batch are switched off, not removed, so only enabled renderers are
        // counted.
        if (!r->Enabled()) continue;
        ++drawing;
        if (r->GetEntity().Name().starts_with("Static Batch")) batch = r;
    }
    EXPECT_EQ(drawing, 4);  // the batch, the blue box, the swing and the balloon
    ASSERT_TRUE(batch);
    const engine::Bounds b = batch->WorldBounds();
    // The outer boxes are centred at -2 and 2 and are one unit wide, which gives -2.5 to 2.5.
    EXPECT_NEAR(b.Min().x, -2.5f, 1e-4f);  // the three red boxes where they stood
    EXPECT_NEAR(b.Max().x, 2.5f, 1e-4f);
    // The root stands at z = 20. Applying its offset twice when the meshes are combined would put
    // the centre at 40.
    EXPECT_NEAR(b.center.z, 20, 1e-4f);
    // A's renderer is switched off by now but still has its mesh, so it can serve as the measure
    // for one box.
    EXPECT_EQ(batch->DrawMesh()->VertexCount(), 3 * root->GetTransform().Find("A")->GetEntity().GetComponent<engine::Renderer>()->DrawMesh()->VertexCount());
}

}  // namespace
