/*
 * Plays a haptic pattern unless the vibration setting is zero or below, or the pattern's own gap
 * is still running.
 */
#include "game/core/vibration_config.h"

#include "engine/content/fields.h"
#include "engine/content/registry.h"
#include "engine/core/time.h"
#include "game/core/saves/saves.h"

namespace game {

void VibrationConfig::Reflect(engine::Fields& f) {
    f("vibroTypeIos", vibroTypeIos)("vibroTypeAndroid", vibroTypeAndroid)("vibrationDelayIos", vibrationDelayIos)(
        "vibrationDelayAndroid", vibrationDelayAndroid);
}

void VibrationConfig::Vibrate() const {
    if (Saves::VibrationSetting().Value() <= 0) return;
    float now = engine::Time::TimeSinceStart();
    if (now < allowVibroTime) return;
    // With a delay of 0.5, a play at 10.0 drops calls until 10.5; dropped calls do not extend the
    // gap.
    allowVibroTime = now + vibrationDelayAndroid;
    Haptics::Play(vibroTypeAndroid);
}

ENGINE_REGISTER_RECORD(VibrationConfig);

}  // namespace game
