#pragma once
// The lose screen: it pays its fixed consolation coins the moment it opens, and retrying plays the
// same level again (the level counter did not move; the retry control is GameplayLosePanel).
#include "engine/core/component.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace game {

class GiftPanelController;

class SetGameLoseData : public engine::Component {
public:
    // "_usualyLose", "_timeDuration", "_progressBarOrange", "_restartButton", "_fullRewardGO",
    // "_healthGO", "_coins", "_moneyCount", "_giftPanelController"
    void Reflect(engine::Fields& f) override;
    int Coins() const { return _coins; }
    bool IsComplete() const { return _isComplete; }

protected:
    void OnEnable() override;

private:
    engine::Ref<engine::Entity> _usualyLose;
    float _timeDuration = 0.5f;
    engine::Ref<engine::Image> _progressBarOrange;
    engine::Ref<engine::Entity> _restartButton, _fullRewardGO, _healthGO;
    int _coins = 0;
    engine::Ref<engine::Text> _moneyCount;
    engine::Ref<GiftPanelController> _giftPanelController;
    bool _isComplete = false;
};

}  // namespace game
