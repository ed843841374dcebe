/*
 * Scales and restarts a particle effect when the saved upgrade level changes, and passes the
 * finish haptic on to its configuration if one is set.
 */
#include "game/player/player_fx.h"

#include <cmath>

#include "engine/content/registry.h"
#include "engine/render/particle_system.h"
#include "game/core/saves/saves.h"
#include "game/growth/ass_grow2.h"

namespace game {

ENGINE_REGISTER_COMPONENT(PlayerFx);
ENGINE_REGISTER_COMPONENT(VibroPlayer);

void PlayerFx::Reflect(engine::Fields& f) {
    f("_buttFX", _buttFX)("_sizeButtFx", _sizeButtFx)("_offsetYAssSlide", _offsetYAssSlide);
}

void PlayerFx::Start() {
    _assGrow = GetComponentInChildren<AssGrow2>(true);
    Listen(Saves::LevelUpgradeHumans().OnChanged, &PlayerFx::OnSizeUpgrade);
}

void PlayerFx::ResizeButtFX(int assSize) {
    if (auto* fx = _buttFX.Get()) {
        const float s = _sizeButtFx.Evaluate(static_cast<float>(assSize));
        fx->GetTransform().SetLocalScale({s, s, s});
    }
}

void PlayerFx::PlayFX() {
    if (auto* fx = _buttFX.Get()) {
        // Stopping first makes the burst begin again if the previous one is still playing.
        fx->Stop();
        fx->Play();
    }
}

void PlayerFx::OnSizeUpgrade(int) {
    if (AssGrow2* grow = _assGrow.Get()) {
        // Truncated toward zero, so a size of 12.9 takes the scale for 12.
        ResizeButtFX(static_cast<int>(std::trunc(grow->AssSize())));
        grow->BounceAss();
    }
    // Plays without a grow component too, at whatever scale was set last.
    PlayFX();
}

void VibroPlayer::PlayVibrationFinish() {
    if (_vibrationConfigFinish) _vibrationConfigFinish->Vibrate();
}

}  // namespace game
