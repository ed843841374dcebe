#pragma once
// The coin counter of the screens: it shows the balance and, when a reward was credited, counts up
// from what it showed before to the new balance (after a short pause, while the flying coins arrive).
// Spending lowers the count's start at once, so a later count-up never starts above the balance.
//
//   Saves::SoftCurrency().Add(coins);
//   if (PanelCoin* counter = PanelCoin::PanelCoinLastOpen()) counter->PlayAnimationCounter();
#include "engine/core/component.h"
#include "engine/core/routine.h"

namespace engine {
class Text;
class Transform;
}  // namespace engine

namespace game {

class PanelCoin : public engine::Component {
public:
    static constexpr float TIME_DELAY = 0.7f;
    static constexpr float TIME_DURATION_COUNT = 0.8f;

    void Reflect(engine::Fields& f) override;  // "text", "_coinPosition"

    // The counter enabled most recently, while it lives.
    static PanelCoin* PanelCoinLastOpen();
    // Only while it is active: shows the value it counts from, then counts up to the balance.
    void PlayAnimationCounter();
    // Where flying coins aim (the coin icon).
    engine::Transform* CoinPosition() const;
    int PrevValue() const { return _prevValue; }
    engine::Text* Text() const { return text.Get(); }
    bool IsCounting() const { return static_cast<bool>(_corDoCount); }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnBalanceChanged(int value);
    void Show(int value);
    engine::Routine DoCount();

    engine::Ref<engine::Text> text;
    engine::Ref<engine::Entity> _coinPosition;
    int _prevValue = 0;
    engine::RoutineHandle _corDoCount;
    bool _activeSelf = false;
};

}  // namespace game
