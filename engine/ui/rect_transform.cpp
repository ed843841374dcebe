/*
 * Resolves anchored rectangles on demand instead of in a separate pass. GetRect climbs through
 * ParentRect to the topmost rectangle, then UpdateLayout runs on the way back down, so each parent
 * is settled before its child reads it. The setters and Reflect only mark the element dirty; the
 * new rectangle and local position appear at the next UpdateLayout. GetParts caches the sibling
 * components that take part in layout.
 */
#include "engine/ui/rect_transform.h"

#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/ui/aspect_ratio_fitter.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_mask.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(RectTransform);

Rect Rect::Intersect(const Rect& o) const {
    Vec2 lo = glm::max(Min(), o.Min()), hi = glm::min(Max(), o.Max());
    // Raising hi to lo keeps the size from going negative: 0..10 against 20..30 gives lo 20 and hi
    // 10, so the result is 20 with zero width.
    return MinMax(lo, glm::max(lo, hi));
}

void RectTransform::Reflect(Fields& f) {
    f("anchorMin", anchorMin_)("anchorMax", anchorMax_)("pivot", pivot_)("anchoredPosition", anchoredPosition_)(
        "sizeDelta", sizeDelta_);
    // Reading writes the fields directly, past Set, so the dirty mark has to be made here.
    if (f.Reading()) dirty_ = true;
}

Vec3 RectTransform::AnchoredPosition3D() const {
    return {anchoredPosition_.x, anchoredPosition_.y, GetTransform().LocalPosition().z};
}

void RectTransform::SetAnchoredPosition3D(const Vec3& v) {
    SetAnchoredPosition({v.x, v.y});
    Vec3 p = GetTransform().LocalPosition();
    if (p.z != v.z) GetTransform().SetLocalPosition({p.x, p.y, v.z});
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    RectTransform* parent = ParentRect();
    float parentSize = parent ? parent->GetRect().Size()[axis] : 0.0f;
    Vec2 d = sizeDelta_;
    // The anchors already contribute their share of the parent: for size 300, parent 200 and
    // anchors 0..1, sizeDelta becomes 100.
    d[axis] = size - parentSize * (anchorMax_[axis] - anchorMin_[axis]);
    SetSizeDelta(d);
}

RectTransform* RectTransform::ParentRect() const {
    Transform* p = GetTransform().Parent();
    // Looks one level up only, so a parent entity without a RectTransform makes this element the
    // top of its own layout chain.
    return p ? p->GetEntity().GetComponent<RectTransform>() : nullptr;
}

Canvas* RectTransform::RootCanvas() const {
    Canvas* found = nullptr;
    // Later finds overwrite earlier ones, so the topmost canvas wins, and the element's own entity
    // counts too.
    for (const Transform* t = &GetTransform(); t; t = t->Parent())
        if (Canvas* c = t->GetEntity().GetComponent<Canvas>()) found = c;
    return found;
}

const RectTransform::Parts& RectTransform::GetParts() {
    const auto& comps = GetEntity().Components();
    // partsCount_ starts at the largest size_t, which forces a scan on the first call.
    bool stale = comps.size() != partsCount_;
    for (auto& life : partsLife_)
        if (!life->alive) stale = true;
    if (!stale) return parts_;
    parts_ = {};
    partsLife_.clear();
    auto take = [&](auto*& slot, Component* c) {
        using T = std::remove_pointer_t<std::remove_reference_t<decltype(slot)>>;
        // The first component of each kind wins.
        if (slot) return;
        if (auto* t = dynamic_cast<T*>(c)) slot = t, partsLife_.push_back(c->Life());
    };
    for (auto& c : comps) {
        if (c->IsDestroyRequested()) continue;
        take(parts_.graphic, c.get());
        take(parts_.group, c.get());
        take(parts_.fitter, c.get());
        take(parts_.grid, c.get());
        take(parts_.element, c.get());
        take(parts_.mask, c.get());
        take(parts_.canvas, c.get());
    }
    partsCount_ = comps.size();
    return parts_;
}

void RectTransform::UpdateLayout(const Rect& parentRect) {
    const Parts& parts = GetParts();
    // Runs before the dirty test, so a setter called by the fitter takes effect in this same pass.
    if (parts.fitter && parts.fitter->IsActiveAndEnabled()) parts.fitter->Apply(*this, parentRect);
    const void* parent = GetTransform().Parent();
    if (dirty_ || parentRect != parentSeen_ || parent != parentSeenPtr_) {
        Vec2 aMin = parentRect.Min() + anchorMin_ * parentRect.Size();
        Vec2 aMax = parentRect.Min() + anchorMax_ * parentRect.Size();
        Vec2 size = aMax - aMin + sizeDelta_;
        // With a parent spanning x -100..100, anchors 0..1, sizeDelta -20 and a centred pivot, the
        // width is 180, rect_.x is -90 and local x is 0.
        rect_ = {-size.x * pivot_.x, -size.y * pivot_.y, size.x, size.y};
        Vec2 local = aMin + (aMax - aMin) * pivot_ + anchoredPosition_;
        // A root canvas places itself on the screen.
        bool rootCanvas = parts.canvas && !ParentRect();
        Vec3 p = GetTransform().LocalPosition();
        if (!rootCanvas && (p.x != local.x || p.y != local.y)) GetTransform().SetLocalPosition({local.x, local.y, p.z});
        parentSeen_ = parentRect;
        parentSeenPtr_ = parent;
        dirty_ = false;
    }
    // Needs the final rect_, and runs even when this element itself has not changed.
    if (parts.grid && parts.grid->IsActiveAndEnabled()) parts.grid->Arrange(*this);
}

Rect RectTransform::GetRect() {
    RectTransform* parent = ParentRect();
    if (!parent) {
        // The canvas must update first, because UpdateLayout reads the size and placement that
        // belong to the root. The empty parent rectangle then makes sizeDelta the whole size.
        if (Canvas* c = GetParts().canvas) c->UpdateRoot();
        UpdateLayout(Rect{});
    } else {
        UpdateLayout(parent->GetRect());
    }
    return rect_;
}

void RectTransform::GetWorldCorners(Vec3 out[4]) {
    // Layout comes before the matrix, since it may rewrite the local positions the matrix is built
    // from.
    Rect r = GetRect();
    const Mat4& m = GetTransform().LocalToWorld();
    Vec2 c[4] = {{r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
    for (int i = 0; i < 4; ++i) out[i] = Vec3(m * Vec4(c[i], 0, 1));
}

RectTransform& RequireRectTransform(Component& c) {
    if (auto* rt = c.GetComponent<RectTransform>()) return *rt;
    return *c.GetEntity().AddComponent<RectTransform>();
}

}  // namespace engine
