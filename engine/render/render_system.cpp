/*
 * Keeps unowned pointers to the renderers, cameras, lights and settings of a world and turns them
 * into frames. Render first works out which watched renderers the cameras see, then, if there is a
 * window, plans and draws the enabled cameras by depth, adds the overlay and swaps. Planning a
 * camera brings the visibility grid up to date with queued moves, asks it for candidates and
 * passes them to the planner in registry order. Without a window, visibility events still run and
 * the submitted overlay and billboards are still cleared.
 */
#include "engine/render/render_system.h"

#include <algorithm>

#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/render/billboards.h"
#include "engine/render/camera.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/light.h"
#include "engine/render/overlay.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace engine {

ENGINE_REGISTER_SYSTEM(RenderSystem);

RenderSystem::RenderSystem(World& world) {
    Shader::ClearGlobals();
    QualitySettings::Reset();
    Billboards::Clear();
    if (world.Headless()) return;
    std::string error;
    window_ = Window::Open(world.ScreenWidth(), world.ScreenHeight(), "Snack Sprint", &error);
    if (window_) {
        gl_ = std::make_unique<GlRenderer>();
        if (!gl_->Init(&error)) {
            // The renderer goes before the window that holds its context, as in the destructor;
            // the missing window then leads to the headless path below.
            gl_.reset();
            window_.reset();
        }
    }
    if (!window_) {
        Log::Warning("render: " + error + "; running headless");
        return;
    }
    int w = 0, h = 0;
    window_->LogicalSize(w, h);
    // The window may not have the size that was asked for, so the world takes over the real one.
    world.SetScreenSize(w, h);
    Log::Line("render: " + gl_->DriverName());
}

RenderSystem::~RenderSystem() {
    // Renderers may outlive the system, so their links back to it are cut. An index of -1 also
    // turns a later RemoveRenderer into a no-op.
    for (Renderer* r : renderers_) {
        r->GetTransform().RemoveObserver(*r);
        r->system_ = nullptr;
        r->registryIndex_ = r->watchIndex_ = -1;
        r->moveQueued_ = false;
    }
    grid_.Clear();
    gl_.reset();  // GL objects go before their context
    window_.reset();
}

namespace {
template <class T>
void AddUnique(std::vector<T*>& v, T& x) {
    if (std::find(v.begin(), v.end(), &x) == v.end()) v.push_back(&x);
}
template <class T>
void RemoveOne(std::vector<T*>& v, T& x) {
    // erase keeps the order of the rest: settings_.front() and the drawing order of cameras with
    // equal depth rely on it.
    if (auto it = std::find(v.begin(), v.end(), &x); it != v.end()) v.erase(it);
}

// The ground box (x, z) around the 8 corners of a view-projection's clip volume; an empty box
// (lo > hi, which a grid query takes as "everywhere") when the matrix has no usable inverse.
void GroundBox(const Mat4& viewProjection, Vec2& lo, Vec2& hi) {
    Mat4 inv = glm::inverse(viewProjection);
    lo = Vec2(1e30f);
    hi = Vec2(-1e30f);
    for (int i = 0; i < 8; ++i) {
        // The bits of i choose the signs: i = 5 gives (1, -1, 1).
        Vec4 p = inv * Vec4{(i & 1) ? 1.f : -1.f, (i & 2) ? 1.f : -1.f, (i & 4) ? 1.f : -1.f, 1.f};
        // Written as a negated comparison so that a NaN w is caught too.
        if (!(std::fabs(p.w) > 1e-12f)) {
            lo = Vec2(1), hi = Vec2(0);
            return;
        }
        Vec2 g{p.x / p.w, p.z / p.w};
        lo = glm::min(lo, g);
        hi = glm::max(hi, g);
    }
}
}  // namespace

void RenderSystem::AddRenderer(Renderer& r) {
    if (r.registryIndex_ >= 0) return;
    // The index is the renderer's slot in renderers_, which lets RemoveRenderer find it without a
    // search.
    r.registryIndex_ = static_cast<int>(renderers_.size());
    renderers_.push_back(&r);
    r.system_ = this;
    r.boundsValid_ = false;
    r.GetTransform().AddObserver(r);
    RendererMoved(r);  // into the grid, once there is one
    if (r.watched_) {
        r.watchIndex_ = static_cast<int>(watched_.size());
        watched_.push_back(&r);
    }
}

void RenderSystem::RemoveRenderer(Renderer& r) {
    int i = r.registryIndex_;
    // Besides the range, checks that the slot really holds this renderer, so one registered
    // elsewhere cannot push out another.
    if (i < 0 || i >= static_cast<int>(renderers_.size()) || renderers_[static_cast<std::size_t>(i)] != &r) return;
    // The last renderer fills the gap: removing A from A, B, C leaves C, B with C at index 0. If r
    // is itself the last, the next line writes its own index, so the reset to -1 has to come
    // afterwards.
    renderers_[static_cast<std::size_t>(i)] = renderers_.back();
    renderers_[static_cast<std::size_t>(i)]->registryIndex_ = i;
    renderers_.pop_back();
    r.registryIndex_ = -1;
    r.GetTransform().RemoveObserver(r);
    grid_.Remove(r);
    if (r.moveQueued_) {
        // Otherwise UpdateGrid would follow the pointer after the renderer is gone.
        std::erase(moved_, &r);
        r.moveQueued_ = false;
    }
    if (int w = r.watchIndex_; w >= 0) {
        watched_[static_cast<std::size_t>(w)] = watched_.back();
        watched_[static_cast<std::size_t>(w)]->watchIndex_ = w;
        watched_.pop_back();
        r.watchIndex_ = -1;
    }
    r.system_ = nullptr;
}

void RenderSystem::RendererMoved(Renderer& r) {
    // Before the first UpdateGrid nothing is queued, as that call takes in every registered
    // renderer. Later the flag limits a renderer to one entry however often it moves.
    if (!gridBuilt_ || r.moveQueued_) return;
    r.moveQueued_ = true;
    moved_.push_back(&r);
}

void RenderSystem::Watch(Renderer& r) {
    // An unregistered renderer is left alone here; AddRenderer puts it on the list if its watched_
    // flag is set.
    if (r.registryIndex_ < 0 || r.watchIndex_ >= 0) return;
    r.watchIndex_ = static_cast<int>(watched_.size());
    watched_.push_back(&r);
    // Nobody listens yet (a listener would have made it watched): no event to raise.
    r.visible_ = SeenByLastFrame(r);
}

// Tests against views_ as UpdateVisibility last filled it; with no enabled camera nothing counts
// as seen.
bool RenderSystem::SeenByLastFrame(Renderer& r) {
    if (!r.Enabled()) return false;
    int layer = r.GetEntity().Layer();
    for (const CameraView& v : views_)
        if (CameraSees(v.cull, v.frustum, v.position, layer, r.CullingBounds())) return true;
    return false;
}

void RenderSystem::AddCamera(Camera& c) { AddUnique(cameras_, c); }
void RenderSystem::RemoveCamera(Camera& c) { RemoveOne(cameras_, c); }
void RenderSystem::AddLight(Light& l) { AddUnique(lights_, l); }
void RenderSystem::RemoveLight(Light& l) { RemoveOne(lights_, l); }
void RenderSystem::AddSettings(RenderSettings& s) { AddUnique(settings_, s); }
void RenderSystem::RemoveSettings(RenderSettings& s) { RemoveOne(settings_, s); }

void RenderSystem::UpdateVisibility() {
    views_.clear();
    for (Camera* c : cameras_)
        if (c->Enabled())
            views_.push_back({CameraCull::Of(*c), Frustum::FromMatrix(c->ProjectionMatrix() * c->ViewMatrix()),
                              c->GetTransform().Position()});
    // The views are rebuilt before this exit because Watch may need them even when the list is
    // empty now.
    if (watched_.empty()) return;
    changes_.clear();
    for (Renderer* r : watched_)
        if (bool seen = SeenByLastFrame(*r); seen != r->visible_) changes_.emplace_back(r, seen);
    if (changes_.empty()) return;
    // Raising the events may enable, disable or destroy renderers; work on a snapshot.
    std::vector<std::pair<Ref<Renderer>, bool>> changes;
    // Ref replaces the raw pointers so that a renderer destroyed by an earlier handler reads as
    // null in the loop below.
    for (auto& [r, v] : changes_) changes.emplace_back(r, v);
    for (auto& [r, v] : changes)
        if (r) r->SetVisible(v);
}

void RenderSystem::UpdateGrid() {
    if (!gridBuilt_) {
        gridBuilt_ = true;
        moved_.assign(renderers_.begin(), renderers_.end());
    }
    for (Renderer* r : moved_) {
        r->moveQueued_ = false;
        int layer = r->GetEntity().Layer();
        if (r->CachesBounds()) grid_.Place(*r, &r->CullingBounds(), layer);
        else grid_.Place(*r, nullptr, layer);
    }
    moved_.clear();
}

void RenderSystem::Gather(const FramePlan& plan, const Camera& camera) {
    gathered_.clear();
    candidates_.clear();
    VisibilityGrid::Query q;
    GroundBox(plan.viewProjection, q.lo, q.hi);
    q.eye = plan.cameraPosition;
    q.layers = camera.cullingMask;
    CameraCull cull = CameraCull::Of(camera);
    if (cull.hasLimits) {
        // Limits of zero or less become -1, so 0 and 50 turn into -1 and 50. The query points into
        // reach_, which must stay unchanged until the grid has answered.
        for (std::size_t l = 0; l < 32; ++l) reach_[l] = cull.limits[l] > 0 ? cull.limits[l] : -1.0f;
        q.reach = reach_.data();
    }
    grid_.Gather(q, candidates_);
    if (planner_.CastsShadows()) {
        // Shadow casters count on any layer and at any distance inside a cascade's box.
        for (const Mat4& cascade : plan.shadows.viewProjection) {
            VisibilityGrid::Query light;
            GroundBox(cascade, light.lo, light.hi);
            grid_.Gather(light, candidates_);
        }
    }
    // The camera and several cascades can return the same renderer. A fresh stamp per call marks
    // those already taken, so duplicates drop out without a set or a search.
    ++gatherStamp_;
    for (Renderer* r : candidates_)
        if (r->gatherStamp_ != gatherStamp_) {
            r->gatherStamp_ = gatherStamp_;
            gathered_.push_back(r);
        }
    // Registry order, as a walk over every renderer would give: the same groups in the same order.
    std::sort(gathered_.begin(), gathered_.end(),
              [](const Renderer* a, const Renderer* b) { return a->registryIndex_ < b->registryIndex_; });
}

// The order matters: Begin fills in the matrices and shadow cascades that Gather reads, and
// Collect needs the gathered list. The result refers to plan_, so the next call overwrites it.
const FramePlan& RenderSystem::Plan(Camera& camera) {
    SceneLighting lighting = ResolveLighting(settings_.empty() ? nullptr : settings_.front(), lights_);
    UpdateGrid();
    planner_.Begin(camera, lighting, plan_);
    Gather(plan_, camera);
    planner_.Collect(gathered_, Time::FrameCount(), plan_);
    return plan_;
}

void RenderSystem::DrawFrame() {
    if (!gl_) return;
    int lw = 0, lh = 0, dw = 0, dh = 0;
    window_->LogicalSize(lw, lh);
    window_->DrawableSize(dw, dh);
    // The world and the overlay work in logical units, the GL frame in drawable pixels; on a
    // high-density display these may be 1280x720 and 2560x1440.
    if (lw != GetWorld().ScreenWidth() || lh != GetWorld().ScreenHeight()) GetWorld().SetScreenSize(lw, lh);
    gl_->BeginFrame(dw, dh);
    sortedCameras_.clear();
    for (Camera* c : cameras_)
        if (c->Enabled()) sortedCameras_.push_back(c);
    // Lower depth draws first; the stable sort leaves cameras of equal depth in the order they
    // were added.
    std::stable_sort(sortedCameras_.begin(), sortedCameras_.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    Camera* main = Camera::Main();
    for (Camera* c : sortedCameras_) {
        Plan(*c);
        gl_->DrawCamera(plan_, c == main);
    }
    gl_->DrawOverlay(Overlay::Submitted(), lw, lh);
    gl_->EndFrame();
}

void RenderSystem::Present() {
    if (window_) window_->Swap();
}

void RenderSystem::Render() {
    UpdateVisibility();
    if (gl_) {
        bool alt = Input::GetKey("Left Alt") || Input::GetKey("Right Alt");
        if (Input::GetKeyDown("F11") || (alt && (Input::GetKeyDown("Return") || Input::GetKeyDown("Keypad Enter"))))
            window_->ToggleFullscreen();
        DrawFrame();
        // Must come before Present, since the back buffer's contents are undefined after a swap.
        if (!screenshotPath_.empty()) WriteScreenshot();
        Present();
    }
    // Done with or without a window, or submissions would pile up from frame to frame.
    Overlay::ClearSubmitted();
    Billboards::Clear();
}

bool RenderSystem::RequestScreenshot(const std::string& path) {
    if (!gl_) {
        Log::Warning("screenshot: no window, \"" + path + "\" is not written");
        return false;
    }
    // Only notes the path; the next Render writes the file. A second request before then replaces
    // the first, and true does not mean the file was written.
    screenshotPath_ = path;
    return true;
}

void RenderSystem::WriteScreenshot() {
    std::string path = std::move(screenshotPath_);
    // Cleared before anything can fail, so a failed screenshot is not tried again every frame; a
    // moved-from string is not guaranteed to be empty.
    screenshotPath_.clear();
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    if (!gl_->ReadPixels(rgba, w, h)) {
        Log::Error("screenshot: cannot read the frame");
        return;
    }
    // Four bytes per pixel with no padding between rows: a width of 1280 gives a stride of 5120.
    if (!stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4)) {
        Log::Error("screenshot: cannot write \"" + path + "\"");
        return;
    }
    Log::Line("screenshot: " + path + " (" + std::to_string(w) + "x" + std::to_string(h) + ")");
}

}  // namespace engine
