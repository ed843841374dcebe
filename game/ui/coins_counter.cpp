/*
 * Shows the soft currency balance and steers reward particles into the counter's icon.
 * CoinsCounter rewrites its text on each balance change. ParticleSystemGoal_FX picks its icon once
 * in Start, then each LateUpdate pulls the particles toward it, pulses it on arrivals and eases it
 * back to the scale recorded at the start. Both write the icon's scale, so both restore it when
 * disabled.
 */
#include "game/ui/coins_counter.h"

#include <algorithm>

#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/particle_system.h"
#include "engine/ui/text.h"
#include "game/core/saves/saves.h"
#include "game/core/vibration_config.h"
#include "game/ui/panel_coin.h"

namespace game {

ENGINE_REGISTER_COMPONENT(CoinsCounter);
ENGINE_REGISTER_COMPONENT(ParticleSystemGoal_FX);

void CoinsCounter::Reflect(engine::Fields& f) { f("text", text)("_coinPosition", _coinPosition); }

// Falls back to the counter's own transform, so the result is never null and callers may
// dereference it directly.
engine::Transform* CoinsCounter::CoinPosition() const { return _coinPosition ? &_coinPosition->GetTransform() : &GetTransform(); }

void CoinsCounter::Awake() {
    Listen(Saves::SoftCurrency().OnChanged, &CoinsCounter::Show);
    Show(Saves::SoftCurrency().Value());
    _defaultLocalScale = CoinPosition()->LocalScale();
}

void CoinsCounter::Show(int value) {
    if (auto* t = text.Get()) t->text = std::to_string(value);
}

void CoinsCounter::ResetIcon() {
    if (engine::Transform* icon = CoinPosition(); icon && !Destroying()) icon->SetLocalScale(_defaultLocalScale);
}

void ParticleSystemGoal_FX::Reflect(engine::Fields& f) { f("vibration", vibration)("particleSystem1", particleSystem1); }

void ParticleSystemGoal_FX::Start() {
    if (!particleSystem1) particleSystem1.Reset(GetComponent<engine::ParticleSystem>());
    if (auto* counter = engine::World::Get().FindObjectOfType<CoinsCounter>()) {
        _icon.Reset(&counter->CoinPosition()->GetEntity());
        _counter.Reset(&counter->GetEntity());
    } else if (PanelCoin* panel = PanelCoin::PanelCoinLastOpen()) {
        _icon.Reset(&panel->CoinPosition()->GetEntity());
        _counter.Reset(&panel->GetEntity());
    }
    if (engine::Transform* icon = Target()) targetScale = icon->LocalScale();
}

int ParticleSystemGoal_FX::Steer(engine::ParticleSystem& system, engine::Vec3 iconWorld) {
    const engine::Mat4 toWorld = system.SimulationToWorld();
    const engine::Vec3 goal = engine::Vec3(glm::inverse(toWorld) * engine::Vec4(iconWorld, 1));
    auto& particles = system.MutableParticles();
    const std::size_t n = std::min<std::size_t>(particles.size(), MAX_PARTICLES);
    int arrived = 0;
    for (std::size_t i = 0; i < n; ++i) {
        engine::Particle& p = particles[i];
        const float age = p.startLifetime > 0 ? 1 - p.remainingLifetime / p.startLifetime : 1;
        // The cubed age is the share of the remaining gap closed this frame: 0.125 at half of the
        // lifetime, about 0.73 at nine tenths. The drift therefore stays visible until late.
        p.position = glm::mix(p.position, goal, std::clamp(age * age * age, 0.0f, 1.0f));
        const engine::Vec3 world = engine::Vec3(toWorld * engine::Vec4(p.position, 1));
        const engine::Vec3 d = world - iconWorld;
        // Compares the squared distance, so a particle arrives within about 0.32 world units.
        // Measuring in world space keeps that radius independent of the system's own scale.
        if (glm::dot(d, d) < 0.1f) {
            p.remainingLifetime = 0;
            ++arrived;
        }
    }
    return arrived;
}

void ParticleSystemGoal_FX::LateUpdate() {
    engine::Transform* icon = Target();
    engine::ParticleSystem* system = particleSystem1.Get();
    if (!icon || !system) return;
    if (Steer(*system, icon->Position()) > 0) {
        // Set from the recorded scale, not the current one, so pulses in quick succession do not
        // add up. Several arrivals in one frame give one pulse and one vibration.
        icon->SetLocalScale(targetScale * PULSE);
        if (vibration) vibration->Vibrate();
    }
    // At 60 frames per second this closes a third of the gap per frame. The clamp makes frames
    // longer than 50 ms land exactly on the target instead of overshooting.
    const float k = std::clamp(engine::Time::DeltaTime() * 20, 0.0f, 1.0f);
    icon->SetLocalScale(glm::mix(icon->LocalScale(), targetScale, k));
}

void ParticleSystemGoal_FX::Restore() {
    // A counter without a separate icon has both refs on one entity, so the icon's recorded scale
    // must be written last.
    if (auto* counter = _counter.Get()) counter->GetTransform().SetLocalScale({1, 1, 1});
    if (engine::Transform* icon = Target()) icon->SetLocalScale(targetScale);
}

}  // namespace game
