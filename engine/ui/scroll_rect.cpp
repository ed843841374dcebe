/*
 * Scrolls by changing the content's anchored position, with both rectangles compared in the view's
 * local space. Drag events and LateUpdate compute a shift, Offset tells how far that breaks the
 * limits, and Move applies it and raises onValueChanged. While a drag lasts LateUpdate stays out;
 * after release it takes over with the velocity gathered by OnDrag, either coasting or pulling
 * back to the edge.
 */
#include "engine/ui/scroll_rect.h"

#include <cmath>

#include "engine/content/registry.h"
#include "engine/core/time.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(ScrollRect);

void ScrollRect::Reflect(Fields& f) {
    f("content", content)("viewport", viewport)("horizontal", horizontal)("vertical", vertical)(
        "movementType", movementType)("elasticity", elasticity)("inertia", inertia)("decelerationRate", decelerationRate);
}

void ScrollRect::Awake() { RequireRectTransform(*this); }

RectTransform* ScrollRect::View() { return viewport ? viewport.Get() : &RequireRectTransform(*this); }

Rect ScrollRect::ContentInView() {
    RectTransform* view = View();
    RectTransform* c = content.Get();
    if (!view || !c) return {};
    Vec3 w[4];
    c->GetWorldCorners(w);
    // Going through world space handles any parent chain between content and view. The loop below
    // boxes the four corners, so rotated content gets its enclosing rectangle.
    Mat4 inv = glm::inverse(view->GetTransform().LocalToWorld());
    Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
    for (auto& p : w) {
        Vec2 q = Vec2(inv * Vec4(p, 1));
        lo = glm::min(lo, q), hi = glm::max(hi, q);
    }
    return Rect::MinMax(lo, hi);
}

// The extra shift is tried without being applied. With a view of 0..100 and content at -30..170,
// an extra of 40 puts the left edge at 10, so the offset is -10.
Vec2 ScrollRect::Offset(Vec2 extra) {
    Rect v = View()->GetRect();
    Rect c = ContentInView();
    Vec2 offset{0, 0};
    if (movementType == MovementType::Unrestricted) return offset;
    for (int a = 0; a < 2; ++a) {
        if ((a == 0 && !horizontal) || (a == 1 && !vertical)) continue;
        float cMin = c.Min()[a] + extra[a], cMax = c.Max()[a] + extra[a];
        float vMin = v.Min()[a], vMax = v.Max()[a];
        if (cMax - cMin < vMax - vMin) {
            // Smaller than the view: it stays at the top (vertical) or left (horizontal) edge.
            offset[a] = a == 1 ? vMax - cMax : vMin - cMin;
        } else if (cMin > vMin) {
            offset[a] = vMin - cMin;
        } else if (cMax < vMax) {
            offset[a] = vMax - cMax;
        }
    }
    return offset;
}

Vec2 ScrollRect::ScreenToView(Vec2 d) {
    const Mat4& m = View()->GetTransform().LocalToWorld();
    // The lengths of the matrix's x and y axes are the view's world scale; a zero scale yields no
    // movement instead of a division by zero.
    float sx = glm::length(Vec2(m[0])), sy = glm::length(Vec2(m[1]));
    return {sx > 0 ? d.x / sx : 0, sy > 0 ? d.y / sy : 0};
}

void ScrollRect::Move(Vec2 delta) {
    RectTransform* c = content.Get();
    if (!c) return;
    if (!horizontal) delta.x = 0;
    if (!vertical) delta.y = 0;
    // Returning here keeps onValueChanged silent while the content rests.
    if (delta == Vec2{0, 0}) return;
    // The content's anchored position is in its parent's units; the view is its parent in practice.
    c->SetAnchoredPosition(c->AnchoredPosition() + delta);
    onValueChanged.Raise(NormalizedPosition());
}

Vec2 ScrollRect::NormalizedPosition() {
    Rect v = View()->GetRect();
    Rect c = ContentInView();
    Vec2 out{0, 0};
    for (int a = 0; a < 2; ++a) {
        float range = c.Size()[a] - v.Size()[a];
        // View 0..100 and content -50..150 leave a range of 100 and give 0.5. Content that fits
        // the view reports 0.
        out[a] = range > 0 ? (v.Min()[a] - c.Min()[a]) / range : 0;
    }
    return out;
}

void ScrollRect::SetNormalizedPosition(Vec2 p) {
    Rect v = View()->GetRect();
    Rect c = ContentInView();
    Vec2 delta{0, 0};
    for (int a = 0; a < 2; ++a) {
        float range = c.Size()[a] - v.Size()[a];
        // Inverse of NormalizedPosition: in the same example p = 1 wants the left edge at -100, so
        // delta is -50.
        if (range > 0) delta[a] = (v.Min()[a] - range * Math::Clamp01(p[a])) - c.Min()[a];
    }
    Move(delta);
}

// Ends any coasting. An elastic return still continues, because it works from Offset and not from
// velocity.
void ScrollRect::OnInitializePotentialDrag(PointerEventData&) { velocity = {0, 0}; }

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    dragging_ = true;
    lastPosition_ = prevPosition_ = e.position;
    onBeginDrag.Raise(e);
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!dragging_) return;
    Vec2 delta = ScreenToView(e.delta);
    if (movementType == MovementType::Elastic) {
        // Beyond the edge the content follows the finger at half speed.
        Vec2 beyond = Offset(delta);
        // A drag of 40 that would overshoot by 10 has an offset of -10 and becomes 35.
        for (int a = 0; a < 2; ++a)
            if (beyond[a] != 0) delta[a] += beyond[a] * 0.5f;
    }
    Move(delta);
    if (movementType == MovementType::Clamped) Move(Offset({0, 0}));
    float dt = Time::UnscaledDeltaTime();
    // Uses the raw pointer speed, not the damped delta, and averages it with the old value: from
    // 0, a speed of 400 gives 200.
    if (dt > 0) velocity = glm::mix(velocity, ScreenToView(e.delta) / dt, 0.5f);
    onDrag.Raise(e);
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
    dragging_ = false;
    if (!inertia) velocity = {0, 0};
    onEndDrag.Raise(e);
}

void ScrollRect::LateUpdate() {
    if (dragging_ || !content) return;
    float dt = Time::UnscaledDeltaTime();
    if (dt <= 0) return;
    Vec2 offset = Offset({0, 0});
    Vec2 step{0, 0};
    for (int a = 0; a < 2; ++a) {
        // The pull to the edge takes precedence over inertia and cancels the velocity on that
        // axis.
        if (movementType == MovementType::Elastic && offset[a] != 0) {
            // Settles back toward the edge within about `elasticity` seconds.
            float k = 1 - std::exp(-dt / std::max(elasticity, 0.01f) * 3);
            // With elasticity 0.1 and a frame of 0.02 s, k is about 0.45. The last hundredth is
            // closed in one step, since the exponential alone would never arrive.
            step[a] = std::fabs(offset[a]) < 0.01f ? offset[a] : offset[a] * k;
            velocity[a] = 0;
        } else if (inertia) {
            // Raising the rate to dt makes the decay independent of frame rate: at 0.135, a speed
            // of 1000 falls to about 367 in half a second.
            velocity[a] *= std::pow(decelerationRate, dt);
            if (std::fabs(velocity[a]) < 1) velocity[a] = 0;
            step[a] = velocity[a] * dt;
        } else {
            velocity[a] = 0;
        }
    }
    Move(step);
    if (movementType == MovementType::Clamped) {
        // Measured again after the step, because coasting may have carried the content past a
        // limit.
        Vec2 o = Offset({0, 0});
        if (o != Vec2{0, 0}) {
            Move(o);
            velocity = {0, 0};
        }
    }
}

}  // namespace engine
