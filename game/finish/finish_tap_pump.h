#pragma once
// The tap-to-pump phase of the regular finish. While the finish run is slowed, the player's taps
// pump the heroine up (every few taps one more health point, up to a limit, with praise now and
// then), and once the tap bar has been filled far enough she is back at full finish speed. The
// phase lasts from the slowed start of the run to the bump.
#include "engine/core/component.h"

namespace game {

class FinishTapPump : public engine::Component {
public:
    // "_tapsPerHealth", "_maxHealth", "_praiseEvery", "_fillBonus"
    void Reflect(engine::Fields& f) override;

    bool IsActive() const { return _isActive; }
    int Taps() const { return _taps; }
    int Pumped() const { return _pumped; }
    bool IsBonus() const { return _isBonus; }

protected:
    void Awake() override;
    void Update() override;

private:
    void OnFinishTapStart();
    void OnFinishTapStop() { _isActive = false; }

    int _tapsPerHealth = 3;
    int _maxHealth = 10;
    int _praiseEvery = 4;    // pumps
    float _fillBonus = 0.4f;  // share of the tap bar

    bool _isActive = false;
    int _taps = 0;
    int _pumped = 0;
    bool _isBonus = false;
};

}  // namespace game
