#pragma once
// The regular win screen (WinPanel and its second variant WinPanelSecond): the coins of the win
// plus the finish base, raised by the income upgrade, are credited the moment it opens and fly into
// the screen's coin counter; the gift bar fills, and when it ends short of a gift (or every skin is
// owned) the coins button offers a multiple more for an advert; a taken gift closes the screen; the
// continue control moves on to the next level.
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
class GiftPanelController;

class WinGameLogic : public engine::Component, public IDataConsumer {
public:
    static constexpr float DURATION_COIN = 0.5f;

    static constexpr float HIDE_WIN = 1.8f;

    // "_moneyCount", "_titleWin", "_rewardIncrease", "_imageTitle", "_spriteTitle",
    // "_addRewardedCoinsButton", "_giftPanelController"
    void Reflect(engine::Fields& f) override;

    // The coins of the win: they and the finish base, raised by the income upgrade (the one place
    // it applies), are credited at once.
    void SetData(const DataPtr& data) override;
    // Leaves the screen: the next level loads (the level counter was already advanced).
    void CloseWinGatePanel();

    int LastCoin() const { return _lastCoin; }

protected:
    void Awake() override;
    void OnEnable() override;

private:
    void Initialise();
    void ShowCoinsButton();
    void OnGiftTaken();
    void OnSkinRevealed();

    engine::Ref<engine::Text> _moneyCount, _titleWin;
    int _rewardIncrease = 2;
    engine::Ref<engine::Image> _imageTitle;
    std::vector<engine::SpritePtr> _spriteTitle;  // [0] victory, [1] new skin
    engine::Ref<AddRewardedCoinsButton> _addRewardedCoinsButton;
    engine::Ref<GiftPanelController> _giftPanelController;
    int _lastCoin = 0;
    int _factoryCoin = 0;
    bool _closed = false;
};

}  // namespace game
