#pragma once
// What the win screens share: the coin amount counting up, the authored lists of steps a win
// screen runs (BaseWinSequence), and the base of the boss-win screen (WinPanelBase), which its
// coins button tells when it has paid.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "game/core/flow/sequence.h"
#include "game/economy/add_rewarded_coins_button.h"
#include "game/ui/panel.h"

namespace engine {
class Text;
}

namespace game {

// Counts a text from `from` to `to` over `seconds` (linear, whole numbers shown), ending exactly on
// `to`. Ends early when the text is gone.
engine::Routine CountCoinText(engine::Ref<engine::Text> text, int from, int to, float seconds);

class BaseWinSequence : public engine::Component {
public:
    // "_sequences", "_sequencesGift", "_sequencesRewardComplete", "_sequencesDisable"
    void Reflect(engine::Fields& f) override;
    void ToInitUsual() { Run(_sequences); }
    void ToInitGift() { Run(_sequencesGift); }
    void ToCompleteRewardBoss() { Run(_sequencesRewardComplete); }
    void ToDisableWinPanel() { Run(_sequencesDisable); }
    void ToStopCoroutine() { StopAllRoutines(); }

private:
    using Steps = std::vector<std::unique_ptr<ISequence>>;
    void Run(const Steps& steps);
    Steps _sequences, _sequencesGift, _sequencesRewardComplete, _sequencesDisable;
};

class WinPanelBase : public engine::Component, public IDataConsumer {
public:
    // "_titleWin", "_moneyCount", "_addRewardedCoinsButton", "_baseWinSequences"
    void Reflect(engine::Fields& f) override;

    // Stores the handed coin amount.
    void SetData(const DataPtr& data) override;
    // The coins button has paid (the free first-boss-win button says so).
    virtual void Reward(bool isAds) {}
    void DoCoin(int from, int to, float seconds);

protected:
    engine::Ref<engine::Text> _titleWin;
    engine::Ref<engine::Text> _moneyCount;
    engine::Ref<AddRewardedCoinsButton> _addRewardedCoinsButton;
    engine::Ref<BaseWinSequence> _baseWinSequences;
    int _coins = 0;
    engine::RoutineHandle _count;
};

}  // namespace game
