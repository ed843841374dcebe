#pragma once
// The OpenGL 3.3 core backend: replays frame plans (shadow cascades, sky, instanced opaque groups,
// sorted transparent draws, billboards) and the interface's overlay lists, multisampled when the
// driver offers it. Lives only while a window with a GL context exists.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/frame_plan.h"
#include "engine/render/overlay.h"

namespace engine {

class GlRenderer {
public:
    GlRenderer() = default;
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Compiles the interface's shader and creates the shared buffers; false with `error` when the
    // driver refuses. The scene's shaders are compiled when first drawn with, and the ones the first
    // frames did not need one a frame after them (each costs the driver a compile the start waits for).
    bool Init(std::string* error);

    std::string DriverName() const;  // "renderer, OpenGL version"
    void BeginFrame(int drawableWidth, int drawableHeight);
    void DrawCamera(const FramePlan& plan, bool withBillboards);
    void DrawOverlay(const std::vector<const OverlayDrawList*>& lists, int logicalWidth, int logicalHeight);
    // Resolves the multisampled frame into the window's back buffer (before reading or presenting).
    void EndFrame();
    int Samples() const { return samples_; }  // 0 without multisampling
    // Waits for the GPU (benchmarks separate CPU from GPU time with it).
    void Finish();
    // The drawn frame, top row first.
    bool ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height);
    // The value a uniform of the program for `shader` holds now (what the last draw uploaded).
    bool ReadUniform(ShaderType shader, const std::string& name, Vec4& out);

    struct Stats {
        int drawCalls = 0, shadowDrawCalls = 0, instances = 0;
    };
    const Stats& FrameStats() const { return stats_; }

private:
    struct Program {
        unsigned id = 0;
        std::string vertexSource, fragmentSource;  // until built
        bool failed = false;
        std::unordered_map<std::string, int> locations;
        // The deformation uniforms as last set (they keep their values between draws and frames).
        int boneCount = 0;
        std::vector<Mat4> bones;
        Vec4 shapeWeights{0, 0, 0, 0};
        int Loc(const std::string& name);
    };
    struct GpuMesh {
        std::weak_ptr<const Mesh> mesh;
        unsigned vao = 0, vbo = 0, ibo = 0;
        unsigned skinVbo = 0, shapeVbo = 0;  // bones and weights, blend-shape offsets per vertex
        std::uint64_t version = 0;
        std::size_t vertexBytes = 0, indexBytes = 0;
    };
    struct GpuTexture {
        unsigned id = 0;
        std::uint64_t version = 0;
        int width = 0, height = 0;
    };

    bool Build(Program& p, std::string* error);
    // `p`, built if it was not yet; its id stays 0 (and draws with it are skipped) when it fails.
    Program& Ready(Program& p);
    void BuildOnePending();
    Program& ProgramFor(ShaderType shader, bool deformed);
    GpuMesh& Upload(const std::shared_ptr<const Mesh>& mesh);
    void UploadDeformation(GpuMesh& g, const Mesh& mesh);
    void Release(GpuMesh& g);
    void SetDeformation(Program& p, const SkinPose& skin);
    unsigned TextureFor(const OverlayTexture* image, bool repeat);
    void BindInstances(GpuMesh& gm, std::uint32_t firstInstance);
    void DrawInstances(const DrawGroup& group, Program& p);  // one sub-mesh, every instance of the group
    void DrawGroups(const FramePlan& plan, const std::vector<DrawGroup>& groups);
    void DrawShadowMap(const FramePlan& plan);
    void DrawSky(const FramePlan& plan);
    void DrawBillboards(const FramePlan& plan);
    void SetFrameUniforms(Program& p, const FramePlan& plan);
    void PurgeMeshes();
    void PrepareTarget(int width, int height);
    void ReleaseTarget();

    // Mesh programs in pairs: [0] plain meshes, [1] meshes deformed on the GPU.
    Program unlit_[2], lit_[2], scroll_[2], shadow_[2];
    Program sky_, overlay_;
    unsigned instanceVbo_ = 0;
    unsigned shadowFbo_ = 0, shadowMap_ = 0;
    unsigned emptyVao_ = 0;
    // Edges are drawn multisampled into an offscreen target when the driver offers it.
    int samples_ = 0;
    unsigned msaaFbo_ = 0, msaaBuffers_[2] = {0, 0};
    int msaaWidth_ = 0, msaaHeight_ = 0;
    unsigned target_ = 0;  // the framebuffer frames are drawn into
    unsigned overlayVao_ = 0, overlayVbo_ = 0, overlayIbo_ = 0;
    std::unordered_map<std::uint64_t, GpuMesh> meshes_;
    std::unordered_map<const OverlayTexture*, GpuTexture> textures_, overlayTextures_;
    std::shared_ptr<OverlayTexture> white_;
    std::shared_ptr<Mesh> billboardMesh_;
    std::vector<UniformValue> uniforms_;
    int drawableWidth_ = 0, drawableHeight_ = 0;
    long long frames_ = 0;
    bool ready_ = false;
    Stats stats_;

    static constexpr int ShadowMapSize = FramePlanner::ShadowMapSize;
    static constexpr int ShadowMapWidth() { return ShadowMapSize * ShadowCascades::Count; }
};

}  // namespace engine
