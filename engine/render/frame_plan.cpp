/*
 * Turns the scene's renderers into the draw lists of one camera: instanced opaque groups,
 * transparent draws sorted from far to near, and shadow casters with instances of their own.
 * ResolveLighting picks the sun and fog first; Begin then resets the plan and sets the matrices,
 * frustum and shadow cascades that Collect reads, so Begin must come before Collect. Collect culls
 * each renderer, assigns its draws to groups, and Pack lays the matrices out so that each group's
 * instances are contiguous.
 */
#include "engine/render/frame_plan.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/entity.h"
#include "engine/render/light.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"

namespace engine {

namespace {
Vec3 Rgb(const Color& c) { return {c.r, c.g, c.b}; }
}

SceneLighting ResolveLighting(const RenderSettings* settings, const std::vector<Light*>& lights) {
    SceneLighting l;
    Light* sun = nullptr;
    if (settings) {
        l.ambient = Rgb(settings->ambientLight);
        l.fog = settings->fog;
        l.fogColor = Rgb(settings->fogColor);
        l.fogStart = settings->fogStartDistance;
        // Keeps the fog range above zero: start 10 with end 5 gives an end of 10.01.
        l.fogEnd = std::max(settings->fogEndDistance, settings->fogStartDistance + 0.01f);
        l.sky = settings->skybox;
        // The sun named in the settings wins only while active; otherwise the first active
        // directional light in the list is used.
        if (Light* s = settings->sun.Get(); s && s->IsActiveAndEnabled()) sun = s;
    }
    if (!sun)
        for (Light* c : lights)
            if (c->type == LightType::Directional && c->IsActiveAndEnabled()) {
                sun = c;
                break;
            }
    if (sun) {
        l.sunOn = true;
        l.sunDirection = sun->Direction();
        l.sunColor = Rgb(sun->color) * sun->intensity;
        l.shadows = sun->shadows != LightShadows::None && QualitySettings::Shadows() != ShadowQuality::Disable;
        l.shadowStrength = Math::Clamp01(sun->shadowStrength);
        l.softShadows = sun->shadows == LightShadows::Soft;
    }
    return l;
}

// Copies the culling settings into plain values for repeated tests. A distance list of any length
// but 32 counts as having no limits.
CameraCull CameraCull::Of(const Camera& camera) {
    CameraCull c;
    c.mask = camera.cullingMask;
    c.hasLimits = camera.layerCullDistances.size() == 32;
    if (c.hasLimits) std::copy(camera.layerCullDistances.begin(), camera.layerCullDistances.end(), c.limits.begin());
    return c;
}

namespace {
bool Sees(std::uint32_t mask, float limit, const Frustum& frustum, const Vec3& cameraPos, int layer, const Bounds& b) {
    // Masking the layer keeps the shift within 32 bits, so layer 33 tests bit 1.
    if (!(mask & (1u << (layer & 31)))) return false;
    if (!frustum.Intersects(b.center, b.extents)) return false;
    if (limit > 0) {
        // Measures to the nearest point of the box, not its centre: with a limit of 50, a box
        // spanning 45 to 65 ahead is still drawn. A camera inside the box gets distance 0.
        Vec3 closest = glm::clamp(cameraPos, b.Min(), b.Max());
        if (glm::length(closest - cameraPos) > limit) return false;
    }
    return true;
}
}  // namespace

bool CameraSees(const Camera& camera, const Frustum& frustum, const Vec3& cameraPos, int layer, const Bounds& b) {
    float limit = camera.layerCullDistances.size() == 32 ? camera.layerCullDistances[static_cast<std::size_t>(layer & 31)] : 0;
    return Sees(camera.cullingMask, limit, frustum, cameraPos, layer, b);
}

bool CameraSees(const CameraCull& cull, const Frustum& frustum, const Vec3& cameraPos, int layer, const Bounds& b) {
    float limit = cull.hasLimits ? cull.limits[static_cast<std::size_t>(layer & 31)] : 0;
    return Sees(cull.mask, limit, frustum, cameraPos, layer, b);
}

// A counting sort: the first pass sizes each group, the second gives it a range, the third fills
// it in collection order. Items of groups B, A, B with no earlier instances give A a start of 0
// and B a start of 1 with 2 instances. New ranges start after whatever instances already holds.
void FramePlanner::Pack(std::vector<Item>& items, std::vector<DrawGroup>& groups, std::vector<Mat4>& instances) {
    counts_.assign(groups.size(), 0);
    for (auto& it : items) ++counts_[it.group];
    auto base = static_cast<std::uint32_t>(instances.size());
    for (std::size_t g = 0; g < groups.size(); ++g) {
        groups[g].firstInstance = base;
        // Serves as the write cursor below and ends up equal to the group's count.
        groups[g].instanceCount = 0;
        base += counts_[g];
    }
    instances.resize(base);
    for (auto& it : items) {
        DrawGroup& g = groups[it.group];
        instances[g.firstInstance + g.instanceCount++] = it.matrix;
    }
}

void FramePlanner::Build(const std::vector<Renderer*>& renderers, Camera& camera, const SceneLighting& lighting,
                         long long frame, FramePlan& out) {
    Begin(camera, lighting, out);
    Collect(renderers, frame, out);
}

void FramePlanner::Begin(Camera& camera, const SceneLighting& lighting, FramePlan& out) {
    out.camera = &camera;
    out.view = camera.ViewMatrix();
    out.projection = camera.ProjectionMatrix();
    out.viewProjection = out.projection * out.view;
    out.cameraPosition = camera.GetTransform().Position();
    out.lighting = lighting;
    out.instances.clear();
    out.opaque.clear();
    out.transparent.clear();
    out.shadowInstances.clear();
    out.shadowCasters.clear();
    out.visibleRenderers = 0;
    items_.clear();
    shadowItems_.clear();
    sortedTransparent_.clear();

    frustum_ = Frustum::FromMatrix(out.viewProjection);
    shadows_ = lighting.sunOn && lighting.shadows;
    // Without shadows out.shadows is not refitted, so Collect checks shadows_ before reading it.
    // With fog on, shadows reach no farther than the fog's end.
    if (shadows_)
        out.shadows = FitShadowCascades(camera, out.view, lighting.sunDirection,
                                        std::min(ShadowDistance, lighting.fog ? lighting.fogEnd : ShadowDistance), ShadowMapSize);
}

void FramePlanner::Collect(const std::vector<Renderer*>& renderers, long long frame, FramePlan& out) {
    Camera& camera = *out.camera;
    // One index serves both shadow casters and opaque groups, though its values point into two
    // different lists; the keys keep them apart.
    groupIndex_.clear();
    for (Renderer* r : renderers) {
        if (!r->Enabled()) continue;
        int layer = r->GetEntity().Layer();
        const Bounds& b = r->CullingBounds();
        bool seen = CameraSees(camera, frustum_, out.cameraPosition, layer, b);
        // A renderer outside the view can still throw a shadow into it, so casting is tested
        // separately from being seen.
        bool casts = shadows_ && r->castShadows && out.shadows.Reaches(b.center, b.extents);
        if (!seen && !casts) continue;
        // Several cameras may plan the same frame, but the renderer is prepared once, and only
        // after some camera or shadow needs it.
        if (r->preparedFrame_ != frame) {
            r->PrepareDraw();
            r->preparedFrame_ = frame;
        }
        auto mesh = r->DrawMesh();
        if (!mesh || mesh->indices.empty()) continue;
        Mat4 model = r->DrawMatrix();
        // A negative determinant flips the triangle winding, so mirrored instances cannot share a
        // draw with the others.
        bool mirrored = glm::determinant(glm::mat3(model)) < 0;
        const SkinPose* skin = r->DrawSkin();
        auto subMeshes = static_cast<std::uint32_t>(mesh->SubMeshCount());
        if (casts) {
            for (std::uint32_t s = 0; s < subMeshes; ++s) {
                // Material, receiving and mirroring are left blank, so casters merge across them
                // and differ only by mesh, sub-mesh and skin.
                Key key{mesh->Id(), s, nullptr, false, false, skin};
                auto [it, added] = groupIndex_.try_emplace(key, static_cast<std::uint32_t>(out.shadowCasters.size()));
                if (added) out.shadowCasters.push_back({mesh, s, nullptr, false, 0, 0, false, skin});
                shadowItems_.push_back({it->second, model});
            }
        }
        if (!seen) continue;
        ++out.visibleRenderers;
        const auto& materials = r->SharedMaterials();
        // Materials beyond the sub-mesh count draw the last sub-mesh again.
        auto passes = static_cast<std::uint32_t>(materials.size());
        for (std::uint32_t i = 0; i < passes; ++i) {
            const Material* m = materials[i].get();
            if (!m) continue;
            // With 2 sub-meshes and 3 materials, i = 2 gives s = 1.
            std::uint32_t s = std::min(i, subMeshes - 1);
            // Each transparent draw stays a group of one instance, since grouping would break the
            // distance order. The distance is taken to the centre of the bounds.
            if (m->transparent) {
                float d = glm::length(b.center - out.cameraPosition);
                sortedTransparent_.push_back({d, DrawGroup{mesh, s, m, r->receiveShadows, 0, 1, mirrored, skin}, model});
                continue;
            }
            // The top bit keeps opaque keys distinct from caster keys of the same mesh.
            Key key{mesh->Id() | (1ull << 63), s, m, r->receiveShadows, mirrored, skin};
            auto [it, added] = groupIndex_.try_emplace(key, static_cast<std::uint32_t>(out.opaque.size()));
            if (added) out.opaque.push_back({mesh, s, m, r->receiveShadows, 0, 0, mirrored, skin});
            items_.push_back({it->second, model});
        }
    }
    // Must come before the transparent matrices are appended, as they follow the opaque ranges in
    // the same array.
    Pack(items_, out.opaque, out.instances);
    // Stable, so draws at equal distance, such as several materials of one renderer, keep their
    // collection order from frame to frame.
    std::stable_sort(sortedTransparent_.begin(), sortedTransparent_.end(),
                     [](const Transparent& x, const Transparent& y) { return x.distance > y.distance; });
    for (auto& t : sortedTransparent_) {
        t.group.firstInstance = static_cast<std::uint32_t>(out.instances.size());
        out.instances.push_back(t.matrix);
        out.transparent.push_back(t.group);
    }
    Pack(shadowItems_, out.shadowCasters, out.shadowInstances);
}

}  // namespace engine
