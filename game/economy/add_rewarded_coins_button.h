#pragma once
// The coin-multiplying control of the win screens and the bonus gate: it pays a set number of extra
// coins after a rewarded advert whose placement names the bonus-gate multiplier, or at once where
// no advert can be shown (no ad service, rewarded adverts forced off, or the first boss win's free
// button). Paying hides it and shows the continue control.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace game {

class AddRewardedCoinsButton : public engine::Component {
public:
    // "_button" (its own control; unset when another control presses it), "_buttonText",
    // "_noThanksText", "_continueText", "_continueButton", "_fx", "_ifFirstSession", "_bonusGateX",
    // "_rewardedCoinsForButton"
    void Reflect(engine::Fields& f) override;

    // An advert was closed and this button has not paid.
    engine::Event<> OnRewardedClosed;

    void OnClick();
    void AddCoins();
    // The placement of the rewarded advert: "boss_get_" + the bonus-gate multiplier + "_coins".
    std::string Placement() const;

    int BonusGateX() const { return _bonusGateX; }
    void SetBonusGateX(int x) { _bonusGateX = x; }
    int RewardedCoinsForButton() const { return _rewardedCoinsForButton; }
    // The number shown; setting it rewrites the text.
    void SetRewardedCoinsForButton(int coins);
    int RewardedCoins() const { return _rewardedCoins; }
    void SetRewardedCoins(int coins) { _rewardedCoins = coins; }
    bool IsSuccsed() const { return _isSuccsed; }
    bool IsFirstSession() const { return _ifFirstSession; }

protected:
    void Awake() override;
    void OnEnable() override;

private:
    void ShowText();
    void OnAdvertClosed();

    engine::Ref<engine::Button> _button;
    engine::Ref<engine::Text> _buttonText;
    engine::Ref<engine::Entity> _noThanksText, _continueText, _continueButton;
    std::vector<engine::Ref<engine::Entity>> _fx;
    bool _ifFirstSession = false;
    int _bonusGateX = 2;
    int _rewardedCoinsForButton = 0;
    int _rewardedCoins = 0;
    bool _isSuccsed = false;
};

}  // namespace game
