/*
 * Registers scene settings with the current world's RenderSystem while they are enabled, and holds
 * the process-wide shadow quality. Current reads the front of the system's list, the same entry
 * that RenderSystem::Plan lights the scene with.
 */
#include "engine/render/render_settings.h"

#include "engine/content/registry.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(RenderSettings);

void RenderSettings::Reflect(Fields& f) {
    f("ambientLight", ambientLight)("fog", fog)("fogColor", fogColor)("fogStartDistance", fogStartDistance);
    f("fogEndDistance", fogEndDistance)("skybox", skybox)("sun", sun);
}

RenderSettings* RenderSettings::Current() {
    auto* w = World::Current();
    auto* rs = w ? w->GetSystem<RenderSystem>() : nullptr;
    // Removal keeps the list's order, so when the front settings are disabled the next oldest take
    // over.
    return rs && !rs->Settings().empty() ? rs->Settings().front() : nullptr;
}

void RenderSettings::OnEnable() {
    if (auto* w = World::Current())
        if (auto* rs = w->GetSystem<RenderSystem>()) rs->AddSettings(*this);
}

void RenderSettings::OnDisable() {
    if (auto* w = World::Current())
        if (auto* rs = w->GetSystem<RenderSystem>()) rs->RemoveSettings(*this);
}

namespace QualitySettings {
namespace {
// Outlives any world; the RenderSystem constructor resets it.
ShadowQuality shadows = ShadowQuality::HardOnly;
}
ShadowQuality Shadows() { return shadows; }
void SetShadows(ShadowQuality quality) { shadows = quality; }
void Reset() { shadows = ShadowQuality::HardOnly; }
}  // namespace QualitySettings

}  // namespace engine
