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
    world.SetScreenSize(w, h);
    Log::Line("render: " + gl_->DriverName());
}

RenderSystem::~RenderSystem() {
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
    if (auto it = std::find(v.begin(), v.end(), &x); it != v.end()) v.erase(it);
}
}  // namespace

void RenderSystem::AddRenderer(Renderer& r) {
    if (r.registryIndex_ >= 0) return;
    r.registryIndex_ = static_cast<int>(renderers_.size());
    renderers_.push_back(&r);
}

void RenderSystem::RemoveRenderer(Renderer& r) {
    int i = r.registryIndex_;
    if (i < 0 || i >= static_cast<int>(renderers_.size()) || renderers_[static_cast<std::size_t>(i)] != &r) return;
    renderers_[static_cast<std::size_t>(i)] = renderers_.back();
    renderers_[static_cast<std::size_t>(i)]->registryIndex_ = i;
    renderers_.pop_back();
    r.registryIndex_ = -1;
}

void RenderSystem::AddCamera(Camera& c) { AddUnique(cameras_, c); }
void RenderSystem::RemoveCamera(Camera& c) { RemoveOne(cameras_, c); }
void RenderSystem::AddLight(Light& l) { AddUnique(lights_, l); }
void RenderSystem::RemoveLight(Light& l) { RemoveOne(lights_, l); }
void RenderSystem::AddSettings(RenderSettings& s) { AddUnique(settings_, s); }
void RenderSystem::RemoveSettings(RenderSettings& s) { RemoveOne(settings_, s); }

void RenderSystem::UpdateVisibility() {
    seen_.assign(renderers_.size(), 0);
    for (Camera* c : cameras_) {
        if (!c->Enabled()) continue;
        Frustum f = Frustum::FromMatrix(c->ProjectionMatrix() * c->ViewMatrix());
        Vec3 pos = c->GetTransform().Position();
        for (std::size_t i = 0; i < renderers_.size(); ++i) {
            if (seen_[i]) continue;
            Renderer* r = renderers_[i];
            if (r->Enabled() && CameraSees(*c, f, pos, r->GetEntity().Layer(), r->WorldBounds())) seen_[i] = 1;
        }
    }
    // Raising the events may enable or disable renderers; work on a snapshot.
    std::vector<std::pair<Ref<Renderer>, bool>> changes;
    for (std::size_t i = 0; i < renderers_.size(); ++i)
        if (renderers_[i]->IsVisible() != (seen_[i] != 0)) changes.emplace_back(renderers_[i], seen_[i] != 0);
    for (auto& [r, v] : changes)
        if (r) r->SetVisible(v);
}

const FramePlan& RenderSystem::Plan(Camera& camera) {
    SceneLighting lighting = ResolveLighting(settings_.empty() ? nullptr : settings_.front(), lights_);
    planner_.Build(renderers_, camera, lighting, Time::FrameCount(), plan_);
    return plan_;
}

void RenderSystem::DrawFrame() {
    if (!gl_) return;
    int lw = 0, lh = 0, dw = 0, dh = 0;
    window_->LogicalSize(lw, lh);
    window_->DrawableSize(dw, dh);
    if (lw != GetWorld().ScreenWidth() || lh != GetWorld().ScreenHeight()) GetWorld().SetScreenSize(lw, lh);
    gl_->BeginFrame(dw, dh);
    sortedCameras_.clear();
    for (Camera* c : cameras_)
        if (c->Enabled()) sortedCameras_.push_back(c);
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
        if (!screenshotPath_.empty()) WriteScreenshot();
        Present();
    }
    Overlay::ClearSubmitted();
    Billboards::Clear();
}

bool RenderSystem::RequestScreenshot(const std::string& path) {
    if (!gl_) {
        Log::Warning("screenshot: no window, \"" + path + "\" is not written");
        return false;
    }
    screenshotPath_ = path;
    return true;
}

void RenderSystem::WriteScreenshot() {
    std::string path = std::move(screenshotPath_);
    screenshotPath_.clear();
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    if (!gl_->ReadPixels(rgba, w, h)) {
        Log::Error("screenshot: cannot read the frame");
        return;
    }
    if (!stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4)) {
        Log::Error("screenshot: cannot write \"" + path + "\"");
        return;
    }
    Log::Line("screenshot: " + path + " (" + std::to_string(w) + "x" + std::to_string(h) + ")");
}

}  // namespace engine
