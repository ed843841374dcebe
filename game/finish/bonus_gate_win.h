#pragma once
// The bonus gate of the boss-win panel: an arrow swings over three sectors that multiply the boss
// reward by 2, 5 or 3. The tap stops it, the chosen sector flashes, and the paying coins button is
// pressed (it pays the extra coins, after a rewarded advert where there is one). An advert closed
// unpaid starts the sweep again.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "game/finish/gate_arrow.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace game {

class AddRewardedCoinsButton;
class VibrationConfig;

class BonusGateWin : public engine::Component {
public:
    // "_menuSubGame", "_rootArrow", "_speed", "_boundsAngleArrow", "_vibrationConfig",
    // "_addRewardedButton", "angleMarkers", "images"
    void Reflect(engine::Fields& f) override;

    void OnShowMenu();
    void OnBonusGateMenu() { OnShowMenu(); }
    // The tap: bound to the gate's tap control.
    void OnClickStopArrow();
    void OnHide();

    // The multiplier for an arrow angle against the markers (the first marker is not used):
    // above the second 2, between the second and the third 5, below the third 3; exactly on a
    // marker `current` stays.
    static int MultiplierAt(float angle, const std::vector<float>& angles, int current);

    int CountDiamond() const { return _countDiamond; }
    void SetCountDiamond(int base) { _countDiamond = base; }
    AddRewardedCoinsButton* AddRewardedCoins() const { return _addRewardedCoinsButton.Get(); }
    void SetAddRewardedCoins(AddRewardedCoinsButton* button) { _addRewardedCoinsButton = button; }
    int FinnalyCoins() const { return _finnalyCoins; }
    int GetX() const { return _getX; }
    bool IsLocked() const { return _isLocked; }
    bool IsHidden() const { return _isHide; }
    float GetArrowAngle() const;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    engine::Routine Flash();
    // The multiplier and the coins buttons' numbers for the arrow as it is.
    void Follow();
    void Pay();
    void OnRewardedClosed();
    void StopSweep();

    engine::Ref<engine::Entity> _menuSubGame;
    engine::Ref<engine::Entity> _rootArrow;
    float _speed = 1;
    float _boundsAngleArrow = 60;
    std::shared_ptr<const VibrationConfig> _vibrationConfig;
    engine::Ref<AddRewardedCoinsButton> _addRewardedButton;
    std::vector<engine::Ref<engine::Entity>> angleMarkers;
    std::vector<float> angles;
    std::vector<engine::Ref<engine::Image>> images;  // x2, x5, x3
    engine::Ref<engine::Text> tmp;
    engine::Ref<engine::Image> image;
    int _finnalyCoins = 0;
    engine::RoutineHandle _corArrow;
    engine::RoutineHandle _corFlash;
    float _timeCor = 0;
    bool _isHide = false;
    bool _isLocked = false;
    bool _isAnimation = false;
    int _countDiamond = 0;
    engine::Ref<AddRewardedCoinsButton> _addRewardedCoinsButton;
    int _getX = 2;
    engine::Subscription _rewardedClosed;
};

}  // namespace game
