/*
 * Turns a building's state number into animation. Other code only writes the number; Update
 * notices that it differs from stateOld and Switch applies it. Awake records the children's
 * scales, which PopPieces needs as targets when it grows them from zero.
 */
#include "game/meta/building_state.h"

#include "engine/anim/animator.h"
#include "engine/anim/tween.h"
#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/core/transform.h"
#include "engine/render/particle_system.h"

namespace game {

ENGINE_REGISTER_COMPONENT(Builnding);

void Builnding::Reflect(engine::Fields& f) {
    f("state", state)("anim", anim)("builndingFX", builndingFX)("_popDuration", _popDuration)("_popStagger", _popStagger);
    // Checked only while reading content, so that a bad value is reported with its path.
    if (f.Reading() && f.Context() && !engine::EnumHasValue<BuildingState>(state)) {
        engine::PathScope s(*f.Context(), "state");
        f.Context()->Error("no building state has the value " + std::to_string(state));
    }
}

void Builnding::Awake() {
    if (!anim) anim.Reset(GetComponent<engine::Animator>());
    engine::Transform& t = GetTransform();
    for (std::size_t i = 0; i < t.ChildCount(); ++i) {
        engine::Transform& child = t.GetChild(i);
        _pieces.emplace_back(engine::Ref<engine::Entity>(&child.GetEntity()), child.LocalScale());
    }
}

void Builnding::Start() { Switch(); }

void Builnding::Update() {
    if (state != stateOld) Switch();
}

void Builnding::Switch() {
    // Recorded before the validity check, so an unknown value is passed over once instead of being
    // retried every frame.
    stateOld = state;
    if (!engine::EnumHasValue<BuildingState>(state)) return;
    const BuildingState s = GetState();
    if (anim) anim->SetTrigger(engine::EnumName(s));
    if (s == BuildingState::Open) {
        if (builndingFX) {
            builndingFX->Clear();
            builndingFX->Play();
        }
        PopPieces();
    }
}

void Builnding::PopPieces() {
    float delay = 0;
    for (auto& [piece, scale] : _pieces) {
        if (!piece) continue;
        engine::Tween::Scale(piece->GetTransform(), engine::Vec3(0), scale, _popDuration, engine::Ease::OutBack)
            .SetDelay(delay);
        // Missing pieces add no delay. With the default timings the third piece starts at 0.24 s
        // and ends at 0.69 s.
        delay += _popStagger;
    }
}

}  // namespace game
