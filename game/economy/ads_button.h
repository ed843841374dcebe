#pragma once
// Rewarded-advert controls of the economy: AdsButton pays the upgrade button it sits in with an
// advert (the coordinator offers one upgrade per level this way); AddCurrencyButton is the store's
// button that grants a fixed number of coins for an advert.
#include "engine/core/component.h"
#include "game/ui/buttons.h"

namespace engine {
class Text;
}

namespace game {

class UpgradeButton;

class AdsButton : public ButtonClickHandler {
public:
    // The advert's placement: after the upgrade it pays.
    std::string Placement() const;

protected:
    void ClickHandler() override;

private:
    UpgradeButton* Upgrade() const;
    void Complete();
};

class AddCurrencyButton : public ButtonClickHandler {
public:
    void Reflect(engine::Fields& f) override;  // "_button", "_softCurrencyAmount", "_text", "_fxCoin"

protected:
    void OnEnable() override;
    void ClickHandler() override;

private:
    void Pay();

    int _softCurrencyAmount = 0;
    engine::Ref<engine::Text> _text;
    engine::Ref<engine::Entity> _fxCoin;
};

}  // namespace game
