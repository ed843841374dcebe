#pragma once
// The renderer as a frame-loop system. It keeps the live renderers, cameras, lights and render
// settings; every frame it works out the visibility of the renderers someone watches (headless
// too) and, with a window, draws the cameras in depth order, then the interface overlay, writes a
// requested screenshot and presents. Drawing visits the renderers through a coarse grid on the
// ground, built on the first plan, so its cost follows what a camera can reach, not the level.
//
// Not headless: the constructor opens the window and the GL context. When that fails (no display,
// an old driver) it logs one line and the world runs on headless; HasWindow() tells the app.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/system.h"
#include "engine/render/frame_plan.h"
#include "engine/render/visibility_grid.h"

namespace engine {

class Renderer;
class Camera;
class Light;
class RenderSettings;
class Window;
class GlRenderer;

class RenderSystem : public System {
public:
    explicit RenderSystem(World& world);
    ~RenderSystem() override;

    int Order() const override { return 1000; }
    void Render() override;

    bool HasWindow() const { return window_ != nullptr; }
    Window* GetWindow() const { return window_.get(); }
    GlRenderer* Backend() const { return gl_.get(); }
    // Writes the next drawn frame to a PNG file. False (and a log line) without a window.
    bool RequestScreenshot(const std::string& path);
    bool ScreenshotPending() const { return !screenshotPath_.empty(); }

    // The steps of Render, for benchmarks: visibility and planning, then drawing without presenting.
    void UpdateVisibility();
    void DrawFrame();
    void Present();
    const FramePlan& LastPlan() const { return plan_; }
    // Plans `camera`'s view (CPU only, no GL).
    const FramePlan& Plan(Camera& camera);

    // Registries kept by the components' enable and disable hooks.
    void AddRenderer(Renderer& r);
    void RemoveRenderer(Renderer& r);
    const std::vector<Renderer*>& Renderers() const { return renderers_; }
    void AddCamera(Camera& c);
    void RemoveCamera(Camera& c);
    const std::vector<Camera*>& Cameras() const { return cameras_; }
    void AddLight(Light& l);
    void RemoveLight(Light& l);
    const std::vector<Light*>& Lights() const { return lights_; }
    void AddSettings(RenderSettings& s);
    void RemoveSettings(RenderSettings& s);
    const std::vector<RenderSettings*>& Settings() const { return settings_; }
    // Renderers whose visibility is worked out every frame.
    std::size_t WatchedCount() const { return watched_.size(); }

private:
    friend class Renderer;
    // What a camera saw in the last frame, for visibility questions between frames.
    struct CameraView {
        CameraCull cull;
        Frustum frustum;
        Vec3 position;
    };
    void WriteScreenshot();
    void RendererMoved(Renderer& r);
    void Watch(Renderer& r);
    bool SeenByLastFrame(Renderer& r);
    void UpdateGrid();
    void Gather(const FramePlan& plan, const Camera& camera);

    // Culling: the grid exists once a frame has been planned; until then nothing is queued.
    VisibilityGrid grid_;
    bool gridBuilt_ = false;
    std::vector<Renderer*> moved_;
    std::vector<Renderer*> watched_;
    std::vector<CameraView> views_;
    std::vector<Renderer*> candidates_, gathered_;
    std::array<float, 32> reach_{};
    std::uint64_t gatherStamp_ = 0;

    std::unique_ptr<Window> window_;
    std::unique_ptr<GlRenderer> gl_;
    std::vector<Renderer*> renderers_;
    std::vector<Camera*> cameras_;
    std::vector<Light*> lights_;
    std::vector<RenderSettings*> settings_;
    std::vector<Camera*> sortedCameras_;
    std::vector<std::pair<Renderer*, bool>> changes_;
    FramePlanner planner_;
    FramePlan plan_;
    std::string screenshotPath_;
};

}  // namespace engine
