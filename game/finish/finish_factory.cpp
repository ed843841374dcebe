/*
 * Turns a trigger contact by an entity tagged Enemy into tile state, a saved record and a payout
 * setup. OnTriggerEnter hands the multiplier to the payout component and replaces its OnFinishFX
 * callback, so the tile touched last is the one that blinks. Calling that callback arms the blink,
 * and Update then plays it over the following frames through SetBlink.
 */
#include "game/finish/finish_factory.h"

#include "engine/content/fields.h"
#include "engine/content/registry.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/render/renderer.h"
#include "game/core/saves/saves.h"
#include "game/finish/finish_altertative_logic.h"

namespace game {

ENGINE_REGISTER_COMPONENT(FinishFactory);

namespace {
const char* const kBlink = "_Blink_Fx";
constexpr std::size_t kBlinkMaterials = 2;  // the first two materials of the tile blink
}  // namespace

void FinishFactory::Reflect(engine::Fields& f) {
    f("_durationBlink", _durationBlink)("_multiplayBlink", _multiplayBlink)("_animationCurve", _animationCurve)(
        "_factoryRoad", _factoryRoad)("_finishAltertativeLogic", _finishAltertativeLogic)(
        "_materialsFloor", _materialsFloor)("_numberMultiplay", _numberMultiplay)("isActive", isActive)(
        "_meshRenderer", _meshRenderer);
}

void FinishFactory::SetFinishAltertativeLogic(engine::Component* finish) {
    _finishAltertativeLogic = dynamic_cast<FinishAltertativeLogic*>(finish);
}

void FinishFactory::Start() {
    if (!_meshRenderer) _meshRenderer = GetComponentInChildren<engine::MeshRenderer>(true);
}

void FinishFactory::OnTriggerEnter(engine::Collider& other) {
    // The flag makes a reached tile ignore later contacts. It is set only when there is a
    // renderer, so a tile without one still feeds the payout but is neither marked nor saved.
    if (isActive || !other.GetEntity().CompareTag("Enemy")) return;
    if (engine::MeshRenderer* renderer = _meshRenderer.Get()) {
        if (!_materialsFloor.empty()) renderer->SetSharedMaterials(_materialsFloor);
        isActive = true;
        // The record only rises: with 5 saved, tile 3 leaves it alone and tile 7 writes 7.
        if (Saves::FinishWellDestroyed().Value() < _numberMultiplay) Saves::FinishWellDestroyed().SetValue(_numberMultiplay);
    }
    FinishAltertativeLogic* payout = _finishAltertativeLogic.Get();
    if (!payout) return;
    payout->SetFactory(_factoryRoad);
    engine::Ref<FinishFactory> self(this);
    payout->OnFinishFX = [self] {
        if (self) self->OnBlinkFX();
    };
}

void FinishFactory::OnBlinkFX() {
    _blinking = true;
    _blinkTime = 0;
}

void FinishFactory::Update() {
    if (!_blinking) return;
    // The curve is sampled before time advances, so it is read at exactly 0 first and, thanks to
    // the clamp below, at exactly 1 last.
    SetBlink(_animationCurve.Evaluate(_blinkTime) * _multiplayBlink);
    if (_blinkTime >= 1) {
        _blinking = false;
        return;
    }
    // A duration of zero or less jumps straight to the end instead of dividing by it.
    _blinkTime = _durationBlink > 0 ? _blinkTime + engine::Time::DeltaTime() / _durationBlink : 1;
    if (_blinkTime > 1) _blinkTime = 1;
}

void FinishFactory::SetBlink(float value) {
    engine::MeshRenderer* renderer = _meshRenderer.Get();
    if (!renderer) return;
    const auto& materials = renderer->Materials();
    for (std::size_t i = 0; i < materials.size() && i < kBlinkMaterials; ++i)
        if (materials[i]) materials[i]->SetFloat(kBlink, value);
}

}  // namespace game
