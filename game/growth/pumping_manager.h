#pragma once
// Keeps the start screen's upgrade buttons in step with the coin balance: a button the balance
// cannot pay is disabled, and while no upgrade was paid by an advert in this level, one of the first
// two disabled buttons (the dearer one, the second on a tie) is offered for an advert instead.
#include <memory>
#include <vector>

#include "engine/core/component.h"

namespace game {

class IButtonUpgrade;
class VibrationConfig;

class PumpingManager : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;  // "_vibroConfig"

    // Which of the first two buttons gets the advert offer: 0, 1, or -1 for none. `disabled` and
    // `cost` describe those two buttons.
    static int ChooseAdsOffer(bool firstDisabled, bool secondDisabled, int firstCost, int secondCost,
                              bool didUpgradeThisLevel);
    void UpdateState();
    // The buttons found at creation that still live, in child order.
    std::vector<IButtonUpgrade*> Buttons() const;

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;

private:
    void OnUpgradeLevelChanged(int);
    void OnLevelCompleteChanged(int);
    void OnBalanceChanged(int) { UpdateState(); }
    void UpdateTexts();

    std::shared_ptr<const VibrationConfig> _vibroConfig;
    std::vector<engine::Ref<IButtonUpgrade>> _buttons;
};

}  // namespace game
