/*
 * Draws the particles of the ParticleSystem on the same entity as tinted sprite quads in this
 * element's space. Awake turns off that system's billboards, and Populate maps the particles and
 * fills the mesh. The atlas region is kept between calls and fetched again when the atlas
 * generation, the sprite or the pixel size changes.
 */
#include "engine/ui/ui_particles.h"

#include <algorithm>
#include <cmath>

#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/core/transform.h"
#include "engine/render/particle_system.h"
#include "engine/ui/rect_transform.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(UiParticles);

void UiParticles::Reflect(Fields& f) {
    Graphic::Reflect(f);
    f("sprite", sprite);
}

void UiParticles::Awake() {
    Graphic::Awake();
    if (ParticleSystem* p = System()) p->drawBillboards = false;
}

ParticleSystem* UiParticles::System() {
    // Looked up on demand and tried again on later calls while none is found.
    if (!system_) system_.Reset(GetComponent<ParticleSystem>());
    return system_.Get();
}

void UiParticles::Populate(UiMesh& mesh, const UiDrawContext& ctx) {
    ParticleSystem* p = System();
    if (!p || p->ParticleCount() == 0) return;
    const Mat4& localToScreen = *ctx.localToScreen;
    // Undoes this element's own transform, which the mesh applies again, so particles end up at
    // their world places.
    const Mat4 toLocal = glm::inverse(GetTransform().LocalToWorld()) * p->SimulationToWorld();
    // One raster of the sprite at the largest start size serves every particle.
    const float largest = std::max(p->startSize.x, p->startSize.y);
    // A largest start size of 80 at scale 1.5 asks for 120 pixels.
    const float pixels = std::max(1.0f, largest * glm::length(Vec2(localToScreen[0])));
    if (regionGeneration_ != SpriteAtlas::Generation() || regionSprite_ != sprite.get() || regionPixels_ != pixels) {
        region_ = sprite ? SpriteAtlas::Get(sprite, pixels, pixels) : SpriteAtlas::White();
        regionGeneration_ = SpriteAtlas::Generation();
        regionSprite_ = sprite.get();
        regionPixels_ = pixels;
    }
    const OverlayTexture* texture = &SpriteAtlas::Texture();
    const Color base = DrawColor(ctx.alpha);
    for (const Particle& q : p->Particles()) {
        const Vec2 at = Vec2(toLocal * Vec4(q.position, 1));
        const float size = p->CurrentSize(q);
        if (size <= 0) continue;
        const Color c = p->CurrentColor(q);
        const Rect r{at.x - size / 2, at.y - size / 2, size, size};
        mesh.Quad(texture, r, region_.uvMin, region_.uvMax, {base.r * c.r, base.g * c.g, base.b * c.b, base.a * c.a});
    }
}

}  // namespace engine
