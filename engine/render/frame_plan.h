#pragma once
// The CPU half of drawing one camera's view: which renderers it sees, grouped into instanced draws
// (same mesh, sub-mesh and material), the transparent draws sorted far to near, the shadow casters
// and the light's projection. The GL backend only replays a plan.
#include <array>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/shadow_fit.h"

namespace engine {

class Renderer;
class Light;
class RenderSettings;

struct SceneLighting {
    bool sunOn = false;
    Vec3 sunDirection{0, -1, 0};
    Vec3 sunColor{0, 0, 0};  // colour x intensity
    bool shadows = false;    // quality allows them and the sun casts them
    bool softShadows = true;  // filtered over several texels (else one filtered comparison)
    float shadowStrength = 1;
    Vec3 ambient{0.45f, 0.47f, 0.52f};
    bool fog = false;
    Vec3 fogColor{0.75f, 0.8f, 0.88f};
    float fogStart = 30, fogEnd = 120;
    std::shared_ptr<Material> sky;
};
SceneLighting ResolveLighting(const RenderSettings* settings, const std::vector<Light*>& lights);

struct DrawGroup {
    std::shared_ptr<const Mesh> mesh;
    std::uint32_t subMesh = 0;
    const Material* material = nullptr;  // null in shadow groups
    bool receiveShadows = true;
    std::uint32_t firstInstance = 0, instanceCount = 0;
    bool mirrored = false;  // negative scale: the triangles wind the other way
    const SkinPose* skin = nullptr;  // deformed on the GPU: one renderer's draw (its pose lives the frame)
};

struct FramePlan {
    Camera* camera = nullptr;
    Mat4 view{1}, projection{1}, viewProjection{1};
    Vec3 cameraPosition{0, 0, 0};
    SceneLighting lighting;
    ShadowCascades shadows;

    std::vector<Mat4> instances;  // model matrices, grouped
    std::vector<DrawGroup> opaque;
    std::vector<DrawGroup> transparent;  // one instance each, far to near
    std::vector<Mat4> shadowInstances;
    std::vector<DrawGroup> shadowCasters;
    std::size_t visibleRenderers = 0;
};

// What culls for a camera besides its frustum: the layers it draws and their cull distances.
struct CameraCull {
    std::uint32_t mask = 0xffffffffu;
    bool hasLimits = false;
    std::array<float, 32> limits{};  // 0 = up to the far plane
    static CameraCull Of(const Camera& camera);
};

// Whether `camera` sees a renderer with these world bounds on `layer`.
bool CameraSees(const Camera& camera, const Frustum& frustum, const Vec3& cameraPos, int layer, const Bounds& b);
bool CameraSees(const CameraCull& cull, const Frustum& frustum, const Vec3& cameraPos, int layer, const Bounds& b);

class FramePlanner {
public:
    // Fills `out` for `camera`. Renderers are prepared (PrepareDraw) at most once per `frame`.
    void Build(const std::vector<Renderer*>& renderers, Camera& camera, const SceneLighting& lighting,
               long long frame, FramePlan& out);
    // The same in two steps: the camera's and the light's views first (out.viewProjection and
    // out.shadows then tell where renderers can matter), then the renderers, which
    // may be any superset of those that the camera sees or that cast into its shadows.
    void Begin(Camera& camera, const SceneLighting& lighting, FramePlan& out);
    void Collect(const std::vector<Renderer*>& renderers, long long frame, FramePlan& out);
    bool CastsShadows() const { return shadows_; }

    static constexpr float ShadowDistance = 45;
    static constexpr int ShadowMapSize = 2048;  // texels on a side of one cascade

private:
    struct Key {
        std::uint64_t mesh;
        std::uint32_t subMesh;
        const Material* material;
        bool receive;
        bool mirrored;
        const SkinPose* skin;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            std::size_t h = std::hash<std::uint64_t>()(k.mesh);
            h ^= std::hash<const void*>()(k.material) + 0x9e3779b9 + (h << 6) + (h >> 2);
            h ^= std::hash<const void*>()(k.skin) + 0x9e3779b9 + (h << 6) + (h >> 2);
            return h ^ (k.subMesh * 31u) ^ (k.receive ? 0x5555u : 0u) ^ (k.mirrored ? 0xaaaa0000u : 0u);
        }
    };
    struct Item {
        std::uint32_t group;
        Mat4 matrix;
    };
    void Pack(std::vector<Item>& items, std::vector<DrawGroup>& groups, std::vector<Mat4>& instances);

    Frustum frustum_{};
    bool shadows_ = false;
    std::unordered_map<Key, std::uint32_t, KeyHash> groupIndex_;
    std::vector<Item> items_, shadowItems_;
    struct Transparent {
        float distance;
        DrawGroup group;
        Mat4 matrix;
    };
    std::vector<Transparent> sortedTransparent_;
    std::vector<std::uint32_t> counts_;
};

}  // namespace engine
