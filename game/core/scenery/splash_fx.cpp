/*
 * Pushes the colour at index n of col into the materials of the particle systems gathered by
 * Start. Update polls n against nOld, whose default of -1 makes n = 0 count as a change.
 */
#include "game/core/scenery/splash_fx.h"

#include "engine/content/fields.h"
#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"

namespace game {

ENGINE_REGISTER_COMPONENT(Splash_FX);

void Splash_FX::Reflect(engine::Fields& f) { f("col", col)("pss", pss)("n", n)("nOld", nOld); }

void Splash_FX::Start() {
    pss.clear();
    for (engine::ParticleSystem* ps : GetEntity().GetComponentsInChildren<engine::ParticleSystem>(true)) pss.emplace_back(ps);
}

void Splash_FX::Update() {
    if (n == nOld) return;
    // An index outside the list leaves the colours as they are.
    if (n >= 0 && n < static_cast<int>(col.size()))
        for (auto& ref : pss)
            if (engine::ParticleSystem* ps = ref.Get()) ps->GetMaterial().SetColor("_TintColor", col[static_cast<std::size_t>(n)]);
    // Set even when n was out of range, so a bad index is tested once.
    nOld = n;
}

}  // namespace game
