/*
 * Scrolls a belt's texture by growing an offset that Update advances only while the belt is
 * active. The same step rescales the texture from the local z of the two end entities.
 */
#include "game/level/treadmill.h"

#include "engine/content/fields.h"
#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/core/time.h"
#include "engine/render/renderer.h"

namespace game {

ENGINE_REGISTER_COMPONENT(Treadmill);

namespace {
constexpr const char* BELT_TEXTURE = "_Texture";
}

void Treadmill::Reflect(engine::Fields& f) {
    f("rend", rend)("start", start)("end", end)("t", t)("speed", speed)("isActive", isActive);
}

engine::Vec2 Treadmill::TextureScale(float startZ, float endZ) {
    // A belt 6.203008 long is twice the authored length, so its repeat is 2 * 1.4 = 2.8.
    return {1.0f, (endZ - startZ) / TEXTURE_LENGTH * TEXTURE_REPEAT};
}

// Runs whatever isActive says, so that an idle belt also gets its scale.
void Treadmill::Start() { Scroll(); }

void Treadmill::Update() {
    if (isActive) Scroll();
}

void Treadmill::Scroll() {
    t += engine::Time::DeltaTime() * speed;
    if (!rend || !start || !end) return;
    auto material = rend->GetMaterial();
    if (!material) return;
    material->SetTextureOffset(BELT_TEXTURE, {0.0f, t});
    material->SetTextureScale(BELT_TEXTURE, TextureScale(start->GetTransform().LocalPosition().z,
                                                         end->GetTransform().LocalPosition().z));
}

}  // namespace game
