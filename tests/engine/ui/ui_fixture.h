/*
 * Gives UI tests a fresh world and canvas for each test, along with helpers to place elements,
 * measure them and press on them. Elements become children of the canvas unless a parent is given,
 * and the world owns everything created. Pointer events go into a queue that is global to the
 * process, so it is reset on both sides of a test, and they take effect only when the world runs
 * frames.
 */
#pragma once
// A headless world with one canvas and helpers to hang elements under it.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "support/test_world.h"

namespace uitest {

struct Placement {
    // By default an element of 100 x 100 has its centre on the centre of its parent.
    engine::Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f}, pivot{0.5f, 0.5f};
    engine::Vec2 position{0, 0}, size{100, 100};
};

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Input::Reset();
        canvasEntity = world->CreateEntity("Canvas");
        canvas = canvasEntity->AddComponent<engine::Canvas>();
    }
    void TearDown() override { engine::Input::Reset(); }

    // A null parent means the canvas, which exists only once SetUp has run.
    engine::RectTransform* Element(const std::string& name, const Placement& p, engine::Entity* parent = nullptr) {
        engine::Entity* e = world->CreateEntity(name, parent ? parent : canvasEntity);
        auto* rt = e->AddComponent<engine::RectTransform>();
        rt->SetAnchorMin(p.anchorMin);
        rt->SetAnchorMax(p.anchorMax);
        rt->SetPivot(p.pivot);
        rt->SetAnchoredPosition(p.position);
        rt->SetSizeDelta(p.size);
        return rt;
    }
    template <class T>
    T* With(engine::RectTransform* rt) {
        return rt->GetEntity().AddComponent<T>();
    }

    // Screen-space bounds (min, max) of an element's world corners.
    static std::pair<engine::Vec2, engine::Vec2> Bounds(engine::RectTransform* rt) {
        engine::Vec3 c[4];
        rt->GetWorldCorners(c);
        engine::Vec2 lo{c[0]}, hi{c[0]};
        // Taking the extremes of all four corners gives correct bounds for a rotated or mirrored
        // element too.
        for (auto& p : c) lo = glm::min(lo, engine::Vec2(p)), hi = glm::max(hi, engine::Vec2(p));
        return {lo, hi};
    }
    static engine::Vec2 Centre(engine::RectTransform* rt) {
        auto [lo, hi] = Bounds(rt);
        return (lo + hi) * 0.5f;
    }

    void Pointer(engine::PointerEventType type, engine::Vec2 at) { engine::Input::QueuePointer({0, type, at}); }
    void Click(engine::Vec2 at) {
        // Press and release are queued together with no frame in between, then three frames run to
        // deliver them.
        Pointer(engine::PointerEventType::Down, at);
        Pointer(engine::PointerEventType::Up, at);
        world.Frames(3);
    }
    engine::UiSystem& Ui() { return *world->GetSystem<engine::UiSystem>(); }

    test::TestWorld world;
    // Both pointers refer to objects inside the world and are not to be deleted here.
    engine::Entity* canvasEntity = nullptr;
    engine::Canvas* canvas = nullptr;
};

}  // namespace uitest
