/*
 * Ties a light to the current world's render system: enabling it adds it there and disabling
 * removes it. Without a current world or a render system, both do nothing.
 */
#include "engine/render/light.h"

#include "engine/content/registry.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Light);

void Light::Reflect(Fields& f) {
    // The member is `type`, but its key is "lightType".
    f("lightType", type)("color", color)("intensity", intensity)("shadows", shadows)("shadowStrength", shadowStrength);
}

Vec3 Light::Direction() const { return GetTransform().Forward(); }

void Light::OnEnable() {
    if (auto* w = World::Current())
        if (auto* rs = w->GetSystem<RenderSystem>()) rs->AddLight(*this);
}

void Light::OnDisable() {
    if (auto* w = World::Current())
        if (auto* rs = w->GetSystem<RenderSystem>()) rs->RemoveLight(*this);
}

}  // namespace engine
