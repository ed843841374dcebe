/*
 * Runs the boss reward's multiplier gate from the sweeping arrow to the press of the paying
 * button. While the component updates, Follow() turns the arrow's angle into a multiplier and
 * hands the resulting sums to the buttons. A tap locks the gate, stops the sweep, and leads to
 * Pay() directly or by way of Flash(). If the button then reports that the advert was closed, the
 * sweep starts again, unless the gate has been hidden meanwhile.
 */
#include "game/finish/bonus_gate_win.h"

#include "engine/content/handlers.h"
#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/core/vibration_config.h"
#include "game/economy/add_rewarded_coins_button.h"

namespace game {

ENGINE_REGISTER_COMPONENT(BonusGateWin);
ENGINE_REGISTER_HANDLERS(BonusGateWin, {"OnClickStopArrow", &BonusGateWin::OnClickStopArrow});

void BonusGateWin::Reflect(engine::Fields& f) {
    f("_menuSubGame", _menuSubGame)("_rootArrow", _rootArrow)("_speed", _speed)("_boundsAngleArrow", _boundsAngleArrow)(
        "_vibrationConfig", _vibrationConfig)("_addRewardedButton", _addRewardedButton)("angleMarkers", angleMarkers)(
        "images", images);
}

// The markers must run from high to low. With 60, 20 and -20, an angle of 30 gives 2, 0 gives 5
// and -30 gives 3, while exactly 20 keeps the current value, as do fewer than three markers.
int BonusGateWin::MultiplierAt(float a, const std::vector<float>& angles, int current) {
    if (angles.size() < 3) return current;
    if (a > angles[1]) return 2;
    if (a < angles[1] && a > angles[2]) return 5;
    if (a < angles[2]) return 3;
    return current;
}

float BonusGateWin::GetArrowAngle() const { return _rootArrow ? GateAngle(*_rootArrow) : 0; }

void BonusGateWin::OnEnable() {
    angles = MarkerAngles(angleMarkers);
    for (auto& i : images)
        if (i) i->SetEnabled(true);
}

void BonusGateWin::OnDisable() {
    _isLocked = false;
    _rewardedClosed.Reset();
}

void BonusGateWin::StopSweep() {
    if (_corArrow) StopRoutine(_corArrow);
    _corArrow = {};
}

void BonusGateWin::OnShowMenu() {
    _isHide = false;
    if (_menuSubGame) _menuSubGame->SetActive(true);
    // The old sweep is stopped first, so that two routines never turn the arrow at once.
    StopSweep();
    if (!IsActiveAndEnabled()) return;
    _timeCor = 0;
    _corArrow = StartRoutine(SweepArrow({_rootArrow, _boundsAngleArrow, _speed, &_timeCor, nullptr, &_isLocked}));
}

void BonusGateWin::OnHide() {
    _isHide = true;
    StopSweep();
    if (_menuSubGame) _menuSubGame->SetActive(false);
}

void BonusGateWin::Update() { Follow(); }

void BonusGateWin::Follow() {
    _getX = MultiplierAt(GetArrowAngle(), angles, _getX);
    _finnalyCoins = _getX * _countDiamond;
    if (auto* shown = _addRewardedButton.Get()) shown->SetBonusGateX(_getX);
    if (auto* paying = _addRewardedCoinsButton.Get()) {
        paying->SetBonusGateX(_getX);
        // The paid sum leaves out the base reward, while the button shows the total: at x5 with a
        // base of 100 it pays 400 and shows 500.
        paying->SetRewardedCoins((_getX - 1) * _countDiamond);
        paying->SetRewardedCoinsForButton(_finnalyCoins);
    }
}

void BonusGateWin::OnClickStopArrow() {
    if (_isLocked) return;
    _isLocked = true;
    StopSweep();
    if (_vibrationConfig) _vibrationConfig->Vibrate();
    Follow();  // the sector under the arrow as it stopped
    // Maps the multiplier to its place in images, which are ordered x2, x5, x3. If the list is too
    // short, image becomes null and the flash runs without a picture.
    const std::size_t chosen = _getX == 2 ? 0 : (_getX == 5 ? 1 : 2);
    image = chosen < images.size() ? images[chosen] : nullptr;
    for (std::size_t i = 0; i < images.size(); ++i)
        if (auto* img = images[i].Get()) img->SetEnabled(i == chosen);
    tmp = nullptr;
    if (auto* img = image.Get())
        if (img->GetTransform().ChildCount() > 0)
            tmp = img->GetTransform().GetChild(0).GetEntity().GetComponent<engine::Text>();
    // Set at the end of the first flash and not cleared in this class, so later taps pay at once.
    if (_isAnimation) {
        Pay();
        return;
    }
    _corFlash = StartRoutine(Flash());
}

engine::Routine BonusGateWin::Flash() {
    engine::Image* chosen = image.Get();
    // The authored colours are remembered before the first step overwrites them, and are put back
    // after the last.
    const engine::Color ownImage = chosen ? chosen->color : engine::Color{};
    const engine::Color ownLabel = tmp ? tmp->color : engine::Color{};
    const engine::Color white{1, 1, 1, 1}, black{0, 0, 0, 1};
    const float start = engine::Time::RealtimeSinceStartup();
    for (int k = 0; k < 6; ++k) {
        const bool even = k % 2 == 0;
        // Label and picture take opposite colours, so the label stays readable in each step. The
        // references are fetched anew because either object may be gone after a wait.
        if (auto* label = tmp.Get()) label->color = even ? black : white;
        if (auto* img = image.Get()) img->color = even ? white : black;
        co_await FlashStep(start, k + 1);
    }
    if (auto* label = tmp.Get()) label->color = ownLabel;
    if (auto* img = image.Get()) img->color = ownImage;
    _isAnimation = true;
    _isLocked = false;
    _corFlash = {};
    Pay();
}

void BonusGateWin::Pay() {
    AddRewardedCoinsButton* button = _addRewardedCoinsButton.Get();
    // Listens before pressing the button, so a close reported during OnClick() is not missed.
    if (button) _rewardedClosed = button->OnRewardedClosed.Listen(this, &BonusGateWin::OnRewardedClosed);
    if (button && button->GetEntity().ActiveInHierarchy()) button->OnClick();
    _isLocked = false;
}

void BonusGateWin::OnRewardedClosed() {
    if (_isHide) return;
    for (auto& i : images)
        if (i) i->SetEnabled(true);
    OnShowMenu();
}

}  // namespace game
