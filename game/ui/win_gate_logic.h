#pragma once
// The boss-win screen (WinGate): the boss reward is credited the moment it opens, then the bonus
// gate offers to multiply it. Once the coins button has paid, the amount counts up to the
// multiplied reward and the screen leaves for the next level by itself.
#include "game/ui/win_panel_base.h"

namespace game {

class BonusGateWin;

class WinGateLogic : public WinPanelBase {
public:
    static constexpr float DURATION_COIN = 0.5f;
    static constexpr float HIDE_WIN = 1.8f;
    static constexpr float TIME_DURATION_COUNT = 0.8f;

    // WinPanelBase's fields and "_firstSession", "_bonusGateWin", "_diamondFx"
    void Reflect(engine::Fields& f) override;

    // The boss reward: DefaultBossCoin plus CoeffBoss for every fight won (this one included).
    static int BossBase(int defaultBossCoin, float coeffBoss, int fightsWon);

    void Init();
    void Reward(bool isFirstSession) override;
    // Leaves the screen (an interstitial may come first): the next level loads.
    void CloseWinGatePanel();
    void TryShowInterstitial();
    // The coins handed by the win flow are not what this screen pays: it pays the boss reward.
    void SetData(const DataPtr& data) override;

    int Base() const { return _base; }
    bool IsFirstSession() const { return _isFirstSessiaon; }

protected:
    void OnEnable() override;

private:
    engine::Routine ShowGate();
    engine::Routine CloseLater();

    engine::Ref<AddRewardedCoinsButton> _firstSession;
    engine::Ref<BonusGateWin> _bonusGateWin;
    engine::Ref<engine::Entity> _diamondFx;
    bool _isFirstSessiaon = false;
    int _base = 0;
    bool _closed = false;
};

}  // namespace game
