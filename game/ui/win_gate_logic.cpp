/*
 * Pays the boss reward at each enable, then runs the bonus gate over it. OnEnable works out and
 * credits _base, Init sets up the text, buttons and gate from it, and ShowGate opens the gate
 * shortly after. Reward counts up to the gate's final sum and starts CloseLater, which leaves
 * through CloseWinGatePanel. That method is also a bound handler, so _closed keeps the second of
 * the two calls from doing anything.
 */
#include "game/ui/win_gate_logic.h"

#include <cmath>

#include "engine/content/handlers.h"
#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/render/particle_system.h"
#include "engine/ui/text.h"
#include "game/core/game_events.h"
#include "game/core/game_settings.h"
#include "game/core/game_settings_manager.h"
#include "game/core/saves/saves.h"
#include "game/economy/add_rewarded_coins_button.h"
#include "game/finish/bonus_gate_win.h"
#include "game/services/ad_placements.h"

namespace game {

ENGINE_REGISTER_COMPONENT(WinGateLogic);
ENGINE_REGISTER_HANDLERS(WinGateLogic, {"CloseWinGatePanel", &WinGateLogic::CloseWinGatePanel});

void WinGateLogic::Reflect(engine::Fields& f) {
    WinPanelBase::Reflect(f);
    f("_firstSession", _firstSession)("_bonusGateWin", _bonusGateWin)("_diamondFx", _diamondFx);
}

int WinGateLogic::BossBase(int defaultBossCoin, float coeffBoss, int fightsWon) {
    // The product is cut towards zero before the sum: a default of 50, a coefficient of 2.5 and 3
    // fights give 50 + 7 = 57.
    return defaultBossCoin + int(std::trunc(coeffBoss * float(fightsWon)));
}

void WinGateLogic::OnEnable() {
    _closed = false;
    auto* manager = GameSettingsManager::Instance();
    const GameSettings* s = manager ? manager->GetGameSettings() : nullptr;
    // Used when there is no manager or it has no settings, so the screen still pays from the
    // built-in values.
    const GameSettings defaults;
    const GameSettings& g = s ? *s : defaults;
    _base = BossBase(g._defaultBossCoin, g._coeffBoss, Saves::FightAssComplete().Value());
    Saves::SoftCurrency().Add(_base);
    Init();
}

void WinGateLogic::SetData(const DataPtr&) {}

void WinGateLogic::Init() {
    // Has to be read before the next line stores 1; in the other order the test for 0 would fail
    // each time.
    _isFirstSessiaon = Saves::OpenLocation().Value() == 0 && Saves::IsInterstitialAdsPlacementBossFreeWin();
    Saves::OpenLocation().SetValue(1);
    if (auto* title = _titleWin.Get()) title->text = "胜利!";
    DoCoin(0, _base, DURATION_COIN);
    for (AddRewardedCoinsButton* button : {_addRewardedCoinsButton.Get(), _firstSession.Get()})
        if (button) {
            // Both buttons get the same amounts, so the choice below decides only which one is
            // shown and handed to the gate.
            button->SetRewardedCoinsForButton(_base);
            button->SetRewardedCoins(_base);
        }
    AddRewardedCoinsButton* paying = _isFirstSessiaon ? _firstSession.Get() : _addRewardedCoinsButton.Get();
    AddRewardedCoinsButton* other = _isFirstSessiaon ? _addRewardedCoinsButton.Get() : _firstSession.Get();
    if (auto* gate = _bonusGateWin.Get()) {
        gate->SetCountDiamond(_base);
        gate->SetAddRewardedCoins(paying);
        // The gate starts hidden and is opened by ShowGate 0.1 seconds later.
        gate->OnHide();
    }
    if (auto* seq = _baseWinSequences.Get()) _isFirstSessiaon ? seq->ToCompleteRewardBoss() : seq->ToInitUsual();
    if (paying) paying->GetEntity().SetActive(true);
    if (other) other->GetEntity().SetActive(false);
    StartRoutine(ShowGate());
}

engine::Routine WinGateLogic::ShowGate() {
    co_await engine::WaitForSeconds{0.1f};
    // The ref is read after the wait, since the gate may be gone by then.
    if (auto* gate = _bonusGateWin.Get()) gate->OnShowMenu();
}

void WinGateLogic::Reward(bool) {
    if (auto* seq = _baseWinSequences.Get()) seq->ToStopCoroutine();
    BonusGateWin* gate = _bonusGateWin.Get();
    if (gate) gate->OnHide();
    if (auto* fx = _diamondFx.Get()) {
        fx->SetActive(true);
        if (auto* ps = fx->GetComponent<engine::ParticleSystem>()) ps->Play();
    }
    // With a base of 100 and a final sum of 300 the text runs from 100 to 300; without a gate it
    // stays at the base. DoCoin also stops the opening count if that is still running.
    DoCoin(_base, gate ? gate->FinnalyCoins() : _base, DURATION_COIN);
    StartRoutine(CloseLater());
}

engine::Routine WinGateLogic::CloseLater() {
    // The wait outlasts the 0.5 second count, so the final sum stays readable for about 1.3
    // seconds.
    co_await engine::WaitForSeconds{HIDE_WIN};
    CloseWinGatePanel();
}

void WinGateLogic::TryShowInterstitial() { AdPlacements::TryWinInterstitial(WinInterstitialMoment::BossWinPanelClosed); }

void WinGateLogic::CloseWinGatePanel() {
    if (_closed) return;
    // Set ahead of the advert and the event, so that a call made during either returns at once.
    _closed = true;
    TryShowInterstitial();
    GameEvents::OnRestartGame.Raise();
}

}  // namespace game
