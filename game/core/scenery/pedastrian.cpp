/*
 * Gives bystanders idle motion, with a random start so that neighbours differ. The static kind
 * computes its sway each frame from the clock and a phase drawn in Start; the animated kind makes
 * a single Play call and leaves the rest to the animator.
 */
#include "game/core/scenery/pedastrian.h"

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/content/fields.h"
#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "game/core/enums.h"

namespace game {

ENGINE_REGISTER_COMPONENT(PedastrianStatic);
ENGINE_REGISTER_COMPONENT(PedastrianAnimated);

void PedastrianStatic::Reflect(engine::Fields& f) { f("speedFloat", speedFloat)("timeOffset", timeOffset); }

void PedastrianStatic::Start() { timeOffset = engine::Random::Range(0.0f, 2 * engine::Math::PI); }

void PedastrianStatic::Update() {
    const float tau = engine::Time::TimeSinceStart() * speedFloat + timeOffset;
    // Sets the whole local rotation, at most 2 degrees on x and z and always 0 on y, so a figure's
    // heading has to come from a parent. At tau 0 both tilts are about 1.41 degrees.
    GetTransform().SetLocalEulerAngles(
        {2 * std::sin(tau + engine::Math::PI / 4), 0, 2 * std::sin(tau + 3 * engine::Math::PI / 4)});
}

void PedastrianAnimated::Reflect(engine::Fields& f) { f("animator", animator); }

void PedastrianAnimated::Start() {
    if (engine::Animator* a = animator.Get())
        a->Play(engine::EnumName(AnimationState::Play), 0, engine::Random::Range(0.0f, 1.0f));
}

}  // namespace game
