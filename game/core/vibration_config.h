#pragma once
// A haptic pattern (one authored record per pattern). Each pattern throttles itself: called every
// physics step it still plays at most once per vibrationDelayAndroid seconds of game time. The iOS
// pair is authored for parity but not read.
#include "engine/content/record.h"
#include "game/core/haptics.h"

namespace game {

class VibrationConfig : public engine::Record {
public:
    void Reflect(engine::Fields& f) override;

    // Silent when vibration is switched off or the pattern's gap has not passed yet.
    void Vibrate() const;

    HapticTypes vibroTypeIos = HapticTypes::None;
    HapticTypes vibroTypeAndroid = HapticTypes::None;
    float vibrationDelayIos = 0;
    float vibrationDelayAndroid = 0;
    // Run-time state of a shared record: game clock before which the pattern stays silent.
    mutable float allowVibroTime = 0;
};

}  // namespace game
