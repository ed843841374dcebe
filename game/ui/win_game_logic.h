#pragma once
// The regular win screen (WinPanel and its second variant WinPanelSecond): the coins of the win
// plus the finish base are credited the moment it opens; the coins button offers a multiple more
// for an advert; the continue control moves on to the next level.
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/sprite.h"
#include "game/ui/panel.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace game {

class AddRewardedCoinsButton;

class WinGameLogic : public engine::Component, public IDataConsumer {
public:
    static constexpr float DURATION_COIN = 0.5f;

    // "_moneyCount", "_titleWin", "_rewardIncrease", "_imageTitle", "_spriteTitle",
    // "_addRewardedCoinsButton"
    void Reflect(engine::Fields& f) override;

    // The coins of the win: they and the finish base are credited at once.
    void SetData(const DataPtr& data) override;
    // Leaves the screen: the next level loads (the level counter was already advanced).
    void CloseWinGatePanel();

    int LastCoin() const { return _lastCoin; }

protected:
    void OnEnable() override;

private:
    void Initialise();

    engine::Ref<engine::Text> _moneyCount, _titleWin;
    int _rewardIncrease = 2;
    engine::Ref<engine::Image> _imageTitle;
    std::vector<engine::SpritePtr> _spriteTitle;  // [0] victory, [1] new skin
    engine::Ref<AddRewardedCoinsButton> _addRewardedCoinsButton;
    int _lastCoin = 0;
    int _factoryCoin = 0;
    bool _closed = false;
};

}  // namespace game
