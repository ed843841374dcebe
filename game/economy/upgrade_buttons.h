#pragma once
// The three upgrade buttons of the start screen: damage (UpgradeStartUnits: the fight health and
// the finish rival's launch), income (UpgradeIncome: the coins a won level pays) and distance
// (UpgradeFinishWell: the multiplier tiles open before the first barrier). Each is bought with
// coins at a price that grows linearly with its level, or, when the coordinator offers it, with a
// rewarded advert through the AdsButton inside it. The coordinator (PumpingManager) sets the
// states; a button never checks the balance itself.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "game/core/enums.h"
#include "game/ui/buttons.h"

namespace engine {
class ParticleSystem;
class Text;
}  // namespace engine

namespace game {

class GameSettings;
class PrefsInt;

class IButtonUpgrade {
public:
    static constexpr int STATE_NORMAL = 0, STATE_ADS = 1, STATE_DISABLE = 2;
    virtual ~IButtonUpgrade() = default;
    virtual int State() const = 0;
    virtual int GetCost() const = 0;                 // the price at the current level
    virtual int GetCost(int sourceLevel) const = 0;  // the price at a given level
    virtual void SetStateNormal() = 0;
    virtual void SetStateAds() = 0;
    virtual void SetStateDisable() = 0;
    virtual void UpdateButtonText() = 0;
    virtual void DoUpgrade() = 0;     // paid with coins
    virtual void DoUpgradeAds() = 0;  // paid by an advert
};

// Start price plus the step for every level above 1 (saturating instead of overflowing).
int UpgradePrice(int startCost, int coeffCost, int level);

// What the three buttons share: the state visuals, the price and level texts, the purchase.
class UpgradeButton : public ButtonClickHandler, public IButtonUpgrade {
public:
    void Reflect(engine::Fields& f) override;

    int State() const override { return _state; }
    int GetCost() const override;
    int GetCost(int sourceLevel) const override;
    void SetStateNormal() override { ApplyState(STATE_NORMAL); }
    void SetStateAds() override { ApplyState(STATE_ADS); }
    void SetStateDisable() override { ApplyState(STATE_DISABLE); }
    void UpdateButtonText() override;
    void DoUpgrade() override { Upgrade("coins"); }
    void DoUpgradeAds() override { Upgrade("ads"); }

    // The analytics name: "damage", "income" or "distance".
    virtual const char* SkillName() const = 0;
    // Its level in the saves.
    virtual PrefsInt& Level() const = 0;

protected:
    void ClickHandler() override;
    // Price settings of this upgrade: (start, step).
    virtual std::pair<int, int> PriceSettings(const GameSettings& s) const = 0;
    // Damage and distance: the connection check and the tutorial step before a purchase.
    virtual bool HasTutorial() const { return true; }
    void ReflectTutorial(engine::Fields& f);

private:
    void ApplyState(int state);
    void Upgrade(const char* payType);
    bool HintShown() const;

    std::vector<engine::Ref<engine::Entity>> _stateNormal, _stateAds, _stateDisable, _upgradeTutorial;
    TutorialState _tutorailPumping = TutorialState::None;
    std::vector<engine::Ref<engine::Text>> _cost, _numLevel;
    engine::Ref<engine::ParticleSystem> _fx, _fxFrame;
    int _state = STATE_NORMAL;
};

class UpgradeStartUnits : public UpgradeButton {
public:
    void Reflect(engine::Fields& f) override;
    const char* SkillName() const override { return "damage"; }
    PrefsInt& Level() const override;

protected:
    std::pair<int, int> PriceSettings(const GameSettings& s) const override;
};

class UpgradeIncome : public UpgradeButton {
public:
    const char* SkillName() const override { return "income"; }
    PrefsInt& Level() const override;

    // The coins a level pays with the income upgrade: +PumpingPercentage of `sourceMoney` for every
    // level above 1 (whole coins, rounded down).
    static int ApplayUpgradeIncome(int sourceMoney);
    static float ApplayUpgradeIncome(float sourceMoney);

protected:
    std::pair<int, int> PriceSettings(const GameSettings& s) const override;
    bool HasTutorial() const override { return false; }
};

class UpgradeFinishWell : public UpgradeButton {
public:
    void Reflect(engine::Fields& f) override;
    const char* SkillName() const override { return "distance"; }
    PrefsInt& Level() const override;
    void UpdateButtonText() override;

    // "X" and the multiplier of the first tile behind the open stretch at distance level `level`
    // (one decimal), or "MAX" once that tile lies beyond the finish road.
    static std::string PreviewText(const GameSettings& s, int level);

protected:
    std::pair<int, int> PriceSettings(const GameSettings& s) const override;

private:
    std::vector<engine::Ref<engine::Text>> _textsXUpgrade;
};

}  // namespace game
