/*
 * Sets the state of the upgrade buttons from their cost and the saved coin balance, then may turn
 * one into an advert offer. Awake collects the buttons, Start subscribes to the saved values, and
 * a change of balance or upgrade level runs UpdateState again from scratch.
 */
#include "game/growth/pumping_manager.h"

#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "game/core/saves/saves.h"
#include "game/core/vibration_config.h"
#include "game/economy/upgrade_buttons.h"

namespace game {

ENGINE_REGISTER_COMPONENT(PumpingManager);

void PumpingManager::Reflect(engine::Fields& f) { f("_vibroConfig", _vibroConfig); }

void PumpingManager::Awake() {
    for (IButtonUpgrade* b : GetEntity().GetComponentsInChildren<IButtonUpgrade>(true)) _buttons.emplace_back(b);
}

std::vector<IButtonUpgrade*> PumpingManager::Buttons() const {
    // Destroyed buttons drop out and the rest move up, so indexes 0 and 1 in UpdateState mean the
    // first two still alive.
    std::vector<IButtonUpgrade*> live;
    for (const auto& b : _buttons)
        if (b) live.push_back(b.Get());
    return live;
}

void PumpingManager::Start() {
    for (PrefsInt* level : {&Saves::LevelUpgradeHumans(), &Saves::LevelUpgradeIncome(), &Saves::LevelUpgradeWells()})
        Listen(level->OnChanged, &PumpingManager::OnUpgradeLevelChanged);
    Listen(Saves::LevelComplete().OnChanged, &PumpingManager::OnLevelCompleteChanged);
    Listen(Saves::SoftCurrency().OnChanged, &PumpingManager::OnBalanceChanged);
    UpdateState();
}

void PumpingManager::OnEnable() { UpdateTexts(); }

int PumpingManager::ChooseAdsOffer(bool firstDisabled, bool secondDisabled, int firstCost, int secondCost,
                                   bool didUpgradeThisLevel) {
    if (didUpgradeThisLevel || (!firstDisabled && !secondDisabled)) return -1;
    // Two unaffordable buttons at 150 and 100 give 0; at 100 and 150, or at equal costs, they give
    // 1.
    if (firstDisabled && secondDisabled) return secondCost < firstCost ? 0 : 1;
    return firstDisabled ? 0 : 1;
}

void PumpingManager::UpdateState() {
    const int balance = Saves::SoftCurrency().Value();
    const std::vector<IButtonUpgrade*> buttons = Buttons();
    // This pass must come before the offer: it replaces a state left by an earlier call, and the
    // choice below reads what it sets. A balance equal to the cost counts as enough.
    for (IButtonUpgrade* b : buttons) {
        if (balance < b->GetCost()) b->SetStateDisable();
        else b->SetStateNormal();
    }
    if (buttons.size() < 2) return;
    const auto disabled = [](const IButtonUpgrade* b) { return b->State() == IButtonUpgrade::STATE_DISABLE; };
    const int offer = ChooseAdsOffer(disabled(buttons[0]), disabled(buttons[1]), buttons[0]->GetCost(),
                                     buttons[1]->GetCost(), Saves::DidUpgradeThisLevel().Value() != 0);
    if (offer >= 0) buttons[std::size_t(offer)]->SetStateAds();
}

void PumpingManager::OnUpgradeLevelChanged(int) {
    UpdateState();
    if (_vibroConfig) _vibroConfig->Vibrate();
    UpdateTexts();
}

// Clearing the flag lets the next UpdateState make an offer again; the buttons are not touched
// here.
void PumpingManager::OnLevelCompleteChanged(int) { Saves::DidUpgradeThisLevel().SetValue(0); }

void PumpingManager::UpdateTexts() {
    for (IButtonUpgrade* b : Buttons()) b->UpdateButtonText();
}

}  // namespace game
