/*
 * Copies scene values into global shader parameters every frame. The values are global, so with
 * several of these components active the last one to update wins.
 */
#include "game/core/scenery/shader_globals.h"

#include "engine/anim/animator.h"
#include "engine/content/fields.h"
#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/render/material.h"

namespace game {

ENGINE_REGISTER_COMPONENT(BlinkFX);
ENGINE_REGISTER_COMPONENT(WarpMaterials);

void BlinkFX::Reflect(engine::Fields& f) { f("blinkFX", blinkFX)("anim", anim); }

void BlinkFX::OnEnable() {
    if (engine::Animator* a = anim.Get()) a->SetTrigger(PLAY);
}

void BlinkFX::Update() {
    // The animator is read before the value is published, so shaders get this frame's blink;
    // without an animator the field's own value is sent.
    if (engine::Animator* a = anim.Get()) a->TryGetFloat(BLINK_FX, blinkFX);
    engine::Shader::SetGlobalFloat(BLINK_FX, blinkFX);
}

void WarpMaterials::Update() { engine::Shader::SetGlobalFloat("OffsetZ", GetTransform().Position().z); }

}  // namespace game
