/*
 * Runs the interface each frame, turning pointer input into events and canvases into submitted
 * draw lists. Input refreshes without drawing, so that events meet an up-to-date layout; Render
 * refreshes with drawing and submits the lists. Refresh orders the root canvases and lets Walk
 * descend through them, laying out elements, recording hit areas and filling the mesh. Raycasts
 * read the hit areas of the latest refresh from back to front, so what was visited last is found
 * first.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/render/font.h"
#include "engine/render/overlay.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/sprite.h"
#include "engine/ui/ui_mesh.h"

namespace engine {

ENGINE_REGISTER_SYSTEM(UiSystem);

UiSystem* UiSystem::Get() {
    World* w = World::Current();
    return w ? w->GetSystem<UiSystem>() : nullptr;
}

void UiSystem::AddCanvas(Canvas* c) {
    if (std::find(canvases_.begin(), canvases_.end(), c) == canvases_.end()) canvases_.push_back(c);
}
void UiSystem::RemoveCanvas(Canvas* c) {
    std::erase(canvases_, c);
    // drawn_ keeps raw pointers from the last refresh, so the canvas has to leave both lists.
    std::erase(drawn_, c);
}
void UiSystem::AddEventSystem(EventSystem* e) {
    if (std::find(eventSystems_.begin(), eventSystems_.end(), e) == eventSystems_.end()) eventSystems_.push_back(e);
}
void UiSystem::RemoveEventSystem(EventSystem* e) { std::erase(eventSystems_, e); }
EventSystem* UiSystem::CurrentEventSystem() const { return eventSystems_.empty() ? nullptr : eventSystems_.front(); }

void UiSystem::Input() {
    Refresh(false);
    const bool present = Input::PointerPresent();
    // Each press and release of the frame in order, where it happened: a finger faster than the
    // frame rate gets every tap; then the pointer where it is now.
    bool first = true;
    for (const PointerEvent& edge : Input::PointerEdges()) {
        if (!first) Refresh(false);  // the last press or release may have opened or closed a panel
        first = false;
        // Fetched anew for each edge, because handling the previous one may have removed the event
        // system.
        EventSystem* es = CurrentEventSystem();
        if (!es) return;
        const bool down = edge.type == PointerEventType::Down;
        es->Process({present, down, down, !down, edge.position});
    }
    // The closing call reports no press or release, as the edges above already did; it only brings
    // the held state and position up to date.
    if (EventSystem* es = CurrentEventSystem())
        es->Process({present, false, Input::GetMouseButton(0), false, Input::MousePosition()});
}

void UiSystem::Render() {
    // Undrawn, the layout waits for the next input phase (or whoever refreshes before reading it).
    if (!GetWorld().Options().drawInterface) return;
    Refresh(true);
    for (Canvas* c : drawn_) Overlay::Submit(&c->DrawList());
}

void UiSystem::Refresh(bool draw) {
    drawn_.clear();
    for (Canvas* c : canvases_) {
        // A canvas below another one is reached by the walk from its ancestor, so listing it here
        // would process it twice.
        bool nested = false;
        for (Transform* t = c->GetTransform().Parent(); t && !nested; t = t->Parent())
            nested = t->GetEntity().GetComponent<Canvas>() != nullptr;
        if (!nested && c->IsActiveAndEnabled()) drawn_.push_back(c);
    }
    // A stable sort keeps canvases of equal order in the order they were added.
    std::stable_sort(drawn_.begin(), drawn_.end(), [](Canvas* a, Canvas* b) { return a->DrawOrder() < b->DrawOrder(); });
    // Rasterising can start an atlas over mid-build; then everything is built once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::uint64_t fontGen = Font::Default().Generation(), spriteGen = SpriteAtlas::Generation();
        // Cleared on each attempt, otherwise a second build would record the hit areas twice.
        hits_.clear();
        for (Canvas* c : drawn_) {
            c->UpdateRoot();
            RectTransform& rt = RequireRectTransform(*c);
            OverlayDrawList& list = c->DrawList();
            std::optional<UiMesh> mesh;
            if (draw) {
                list.Clear();
                list.sortingOrder = c->DrawOrder();
                mesh.emplace(list);
            }
            WalkState s;
            s.pixelScale = c->ScaleFactor();
            Walk(rt, Rect{}, s, mesh ? &*mesh : nullptr);
        }
        // Without drawing nothing is populated, so a single pass is enough.
        if (!draw || (fontGen == Font::Default().Generation() && spriteGen == SpriteAtlas::Generation())) break;
    }
}

// Visits an element before its children, because they are laid out against its rectangle. The
// state is passed by value: alpha, blocking and clip changes reach the subtree but not the
// siblings.
void UiSystem::Walk(RectTransform& rt, const Rect& parentRect, WalkState s, UiMesh* mesh) {
    Entity& e = rt.GetEntity();
    if (!e.ActiveInHierarchy()) return;
    rt.UpdateLayout(parentRect);
    const auto& parts = rt.GetParts();
    if (CanvasGroup* g = parts.group; g && g->Enabled()) {
        // Nested groups of alpha 0.5 multiply to 0.25; a group that ignores its parents starts
        // over with its own 0.5.
        s.alpha = g->ignoreParentGroups ? g->alpha : s.alpha * g->alpha;
        // Ignoring parent groups lifts their blocking setting, yet the group's own blocksRaycasts
        // still decides.
        s.blocks = (g->ignoreParentGroups || s.blocks) && g->blocksRaycasts;
    }
    const Mat4& m = e.GetTransform().LocalToWorld();
    const Rect& r = rt.LaidOutRect();
    Vec2 corners[4];
    Vec2 local[4] = {{r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
    for (int i = 0; i < 4; ++i) corners[i] = Vec2(m * Vec4(local[i], 0, 1));
    if (parts.mask && parts.mask->Enabled()) {
        // The clip is an axis-aligned box around the corners, so a 100-unit square mask turned by
        // 45 degrees clips to a box about 141 wide.
        Vec2 lo = glm::min(glm::min(corners[0], corners[1]), glm::min(corners[2], corners[3]));
        Vec2 hi = glm::max(glm::max(corners[0], corners[1]), glm::max(corners[2], corners[3]));
        Rect box = Rect::MinMax(lo, hi);
        s.clip = s.clip ? s.clip->Intersect(box) : box;
    }
    if (Graphic* g = parts.graphic; g && g->Enabled()) {
        // Hit areas depend on blocking and not on alpha, and are recorded in passes without
        // drawing too.
        if (g->raycastTarget && s.blocks) {
            Hit h{Ref<Entity>(&e), {corners[0], corners[1], corners[2], corners[3]}, s.clip};
            hits_.push_back(std::move(h));
        }
        if (mesh && s.alpha > 0) {
            UiDrawContext ctx{&m, s.alpha, s.pixelScale};
            // The mesh keeps a pointer to m, which stays valid here through Populate.
            mesh->SetTransform(m);
            mesh->SetClip(s.clip);
            g->Populate(*mesh, ctx);
        }
    }
    Transform& t = e.GetTransform();
    // Later children are drawn over earlier ones and their hit areas come later in the list. The
    // walk does not go below a child without a RectTransform.
    for (std::size_t i = 0; i < t.ChildCount(); ++i) {
        Entity& child = t.GetChild(i).GetEntity();
        if (!child.ActiveSelf()) continue;
        if (auto* crt = child.GetComponent<RectTransform>()) Walk(*crt, r, s, mesh);
    }
}

namespace {
// The sign tells on which side of the line from a to b the point lies.
float Cross(Vec2 a, Vec2 b, Vec2 p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }
// A point is inside when no two edges see it on opposite sides. This works for both windings, so
// mirrored elements still catch hits, and points on an edge count as inside.
bool InQuad(const Vec2 c[4], Vec2 p) {
    bool pos = false, neg = false;
    for (int i = 0; i < 4; ++i) {
        float d = Cross(c[i], c[(i + 1) % 4], p);
        pos = pos || d > 0;
        neg = neg || d < 0;
    }
    // A degenerate quad (zero size or scale) catches nothing.
    return !(pos && neg) && (pos || neg);
}
}  // namespace

std::vector<RaycastResult> UiSystem::RaycastAll(Vec2 p) const {
    std::vector<RaycastResult> out;
    // The unsigned index is tested before it is decremented, so the loop handles 0 and an empty
    // list.
    for (std::size_t i = hits_.size(); i-- > 0;) {
        const Hit& h = hits_[i];
        // The entity may have gone since the refresh, in which case its area is skipped.
        Entity* e = h.entity.Get();
        if (!e || (h.clip && !h.clip->Contains(p)) || !InQuad(h.corners, p)) continue;
        // The index serves as depth: a higher one lies further to the front.
        out.push_back({e, int(i)});
    }
    return out;
}

Entity* UiSystem::RaycastTop(Vec2 p) const {
    for (std::size_t i = hits_.size(); i-- > 0;) {
        const Hit& h = hits_[i];
        Entity* e = h.entity.Get();
        if (e && (!h.clip || h.clip->Contains(p)) && InQuad(h.corners, p)) return e;
    }
    return nullptr;
}

bool UiSystem::IsPointerOverUI() const {
    if (EventSystem* es = CurrentEventSystem(); es && es->IsPointerOverGameObject()) return true;
    // Also asks the hit areas directly, which gives an answer when there is no event system.
    return Input::PointerPresent() && RaycastTop(Input::MousePosition()) != nullptr;
}

}  // namespace engine
