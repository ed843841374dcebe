/*
 * Prices, sells and displays the start screen's upgrades. The shared base does the work, while
 * each subclass supplies its saved level, its price settings and its analytics name. Whoever
 * drives the buttons picks a state, which decides what is visible and whether a tap buys; a
 * purchase then changes the saves, reports the new level and plays the effects. Level and price
 * are read afresh from the saves and settings, so the texts change only when UpdateButtonText() is
 * called again.
 */
#include "game/economy/upgrade_buttons.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/render/particle_system.h"
#include "engine/ui/text.h"
#include "game/core/game_events.h"
#include "game/core/game_settings.h"
#include "game/core/game_settings_manager.h"
#include "game/core/saves/saves.h"
#include "game/core/tutorial_manager.h"
#include "game/services/events_analytics.h"

namespace game {

ENGINE_REGISTER_COMPONENT(UpgradeStartUnits);
ENGINE_REGISTER_COMPONENT(UpgradeIncome);
ENGINE_REGISTER_COMPONENT(UpgradeFinishWell);

int UpgradePrice(int startCost, int coeffCost, int level) {
    // Computed in 64 bits so that the product cannot overflow before the clamp. With start 100 and
    // step 50, level 1 costs 100 and level 3 costs 100 + 50 * 2 = 200.
    const long long price = static_cast<long long>(startCost) + static_cast<long long>(coeffCost) * (level - 1LL);
    return int(std::clamp<long long>(price, INT32_MIN, INT32_MAX));
}

void UpgradeButton::Reflect(engine::Fields& f) {
    ButtonClickHandler::Reflect(f);
    f("_stateNormal", _stateNormal)("_stateAds", _stateAds)("_stateDisable", _stateDisable)("_cost", _cost)(
        "_numLevel", _numLevel)("_fx", _fx)("_fxFrame", _fxFrame)("_state", _state);
}

// Kept apart from Reflect() so that only buttons with a tutorial bind these fields. UpgradeIncome
// never calls it, so its step stays None and HintShown() is false there.
void UpgradeButton::ReflectTutorial(engine::Fields& f) {
    f("_upgradeTutorial", _upgradeTutorial)("_tutorailPumping", _tutorailPumping);
}

int UpgradeButton::GetCost() const { return GetCost(Level().Value()); }

int UpgradeButton::GetCost(int sourceLevel) const {
    const auto [start, step] = PriceSettings(GameSettingsManager::CurrentGameSettings());
    return UpgradePrice(start, step, sourceLevel);
}

bool UpgradeButton::HintShown() const {
    // The hint points at this button while the tutorial is on the step it completes.
    const TutorialManager* tutorial = TutorialManager::Instance();
    return _tutorailPumping != TutorialState::None && tutorial && tutorial->TutorialStateGame == _tutorailPumping;
}

void UpgradeButton::ApplyState(int state) {
    _state = state;
    auto show = [](const std::vector<engine::Ref<engine::Entity>>& list, bool on) {
        for (auto& e : list)
            if (e) e->SetActive(on);
    };
    show(_stateNormal, state == STATE_NORMAL);
    show(_stateAds, state == STATE_ADS);
    show(_stateDisable, state == STATE_DISABLE);
    // The hint is evaluated only here, so a change of the tutorial step shows on the button only
    // when a state is set again, even if it is the same state.
    show(_upgradeTutorial, state != STATE_DISABLE && HintShown());
    // In the advert state the advert button inside takes the tap.
    if (engine::Button* b = GetButton()) b->interactable = state == STATE_NORMAL;
}

void UpgradeButton::UpdateButtonText() {
    const std::string price = std::to_string(GetCost());
    const std::string level = std::to_string(Level().Value());
    for (auto& t : _cost)
        if (t) t->text = price;
    for (auto& t : _numLevel)
        if (t) t->text = level;
}

void UpgradeButton::ClickHandler() {
    if (_state == STATE_NORMAL) DoUpgrade();
}

void UpgradeButton::Upgrade(const char* payType) {
    // Compared as text, since comparing the two char pointers would not compare their characters.
    const bool coins = std::string_view(payType) == "coins";
    if (HasTutorial()) {
        // The event only notifies: nothing is read back from it, and the purchase goes on whatever
        // the listeners do. The tutorial step is cleared only if it is this button's own.
        GameEvents::OnInternetConnection.Raise();
        if (TutorialManager* tutorial = TutorialManager::Instance();
            tutorial && tutorial->TutorialStateGame == _tutorailPumping)
            tutorial->TutorialStateGame = TutorialState::None;
    }
    PrefsInt& level = Level();
    {
        // The price and the new level reach the disk in one save: a crash between two saves would
        // take the coins without the upgrade.
        prefs_detail::BatchSave purchase;
        // The cost must be taken before the level rises, or the player would pay for the next
        // level. With start 100 and step 50, going from level 3 to 4 takes 200, not 250.
        if (coins) Saves::SoftCurrency().Add(-GetCost(level.Value()));
        level.Add(1);
    }
    // Sent after the purchase block, so the level reported is the one just reached.
    if (EventsAnalytics* analytics = EventsAnalytics::Instance())
        analytics->AnalyticsEventUpgrade(SkillName(), payType, level.Value());
    for (auto& fx : {_fx, _fxFrame})
        if (engine::ParticleSystem* p = fx.Get()) {
            p->GetEntity().SetActive(true);
            p->Play();
        }
}

void UpgradeStartUnits::Reflect(engine::Fields& f) {
    UpgradeButton::Reflect(f);
    ReflectTutorial(f);
}

PrefsInt& UpgradeStartUnits::Level() const { return Saves::LevelUpgradeHumans(); }

std::pair<int, int> UpgradeStartUnits::PriceSettings(const GameSettings& s) const {
    return {s._startCostUpgrade, s._coeffUpgradeCost};
}

PrefsInt& UpgradeIncome::Level() const { return Saves::LevelUpgradeIncome(); }

std::pair<int, int> UpgradeIncome::PriceSettings(const GameSettings& s) const {
    return {s._startCostUpgrade, s._coeffUpgradeCost};
}

float UpgradeIncome::ApplayUpgradeIncome(float sourceMoney) {
    const float percentage = GameSettingsManager::CurrentGameSettings()._pumpingPercentage;
    const int level = Saves::LevelUpgradeIncome().Value();
    // The setting is a fraction of the source sum, and level 1 adds nothing. With 0.1, 200 coins
    // at level 3 become 0.1 * 200 * 2 + 200 = 240.
    return percentage * sourceMoney * float(level - 1) + sourceMoney;
}

int UpgradeIncome::ApplayUpgradeIncome(int sourceMoney) {
    // Clamped as a double, which holds INT32_MAX exactly; a float would round it up by one, and
    // the cast to int would then be out of range.
    const double coins = std::trunc(double(ApplayUpgradeIncome(float(sourceMoney))));
    return int(std::clamp<double>(coins, INT32_MIN, INT32_MAX));
}

void UpgradeFinishWell::Reflect(engine::Fields& f) {
    UpgradeButton::Reflect(f);
    ReflectTutorial(f);
    f("_textsXUpgrade", _textsXUpgrade);
}

PrefsInt& UpgradeFinishWell::Level() const { return Saves::LevelUpgradeWells(); }

std::pair<int, int> UpgradeFinishWell::PriceSettings(const GameSettings& s) const {
    return {s._startSecondCostUpgrade, s._coeffSecondUpgradeCost};
}

std::string UpgradeFinishWell::PreviewText(const GameSettings& s, int level) {
    // The 0-based index of the first tile behind the open stretch, by the same formula as in
    // BarriersAddedFinish::BarrierTiles. With 5 tiles unlocked, 3 more per level and level 2, k is
    // 5 + 3 - 1 = 7; a sector step of 0.2 then gives 0.2 * 7 + 1, shown as "X2.4".
    const long long k = static_cast<long long>(s._defaultUnlockWell) + static_cast<long long>(s._throughTheAmount) * (level - 1LL) - 1;
    if (s._maxSectorFinish < k) return "MAX";
    char text[32];
    std::snprintf(text, sizeof text, "X%.1f", double(s._stepFinishSector) * double(k) + 1.0);
    return text;
}

void UpgradeFinishWell::UpdateButtonText() {
    UpgradeButton::UpdateButtonText();
    const std::string preview = PreviewText(GameSettingsManager::CurrentGameSettings(), Level().Value());
    for (auto& t : _textsXUpgrade)
        if (t) t->text = preview;
}

}  // namespace game
